#pragma once
// The window commands that export two traces to a Touchstone file and import them back: they ask
// for the file through the program's message service and for the traces through a chooser (the
// program's trace selector "Выбирите графики"). The file dialogs offer the Touchstone files
// first, in the folder of the file chosen last while the program runs, at first in the data
// folder's "Touchstone". GUI thread only.
#include "documents/S2PFile.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Asks which trace plays S11 and which S21 among the titles; nothing when cancelled.
using S2PTraceChooser =
    std::function<std::optional<std::pair<int, int>>(const std::vector<std::string>& titles)>;

// The export command: a save-file dialog (cancelled: true, nothing written), the traces
// (cancelled: false), the file (failed: the error box "Не удалось записать данные в файл",
// false).
bool SaveTracesToS2P(const std::vector<const IS2PTrace*>& traces, const S2PTraceChooser& choose);
// What of a file's rows, by their frequencies in MHz (not decreasing), is imported, as (lowest,
// highest); the user is told of what lies beyond. Nothing: none of it.
using S2PBandFit = std::function<std::optional<std::pair<double, double>>(const std::vector<double>& frequencies)>;

// The import command: an open-file dialog (cancelled: true), the file read (failed: the error
// box "Не удалось прочитать данные из файла «…»: " with why and where, false), the file's band
// fitted (none taken: false, the traces not asked for), then the traces (cancelled: false, the
// targets untouched); the chosen indexes go to s11Index and s21Index, and the targets get the
// file's points within the band taken. Without a fit the whole file is taken.
bool LoadTracesFromS2P(const std::vector<const IS2PTrace*>& traces, IS2PTrace& s11Target,
                       IS2PTrace& s21Target, int& s11Index, int& s21Index, const S2PTraceChooser& choose,
                       const S2PBandFit& fit = {});
