/*
 * Builds the Russian texts that the filters show or log. The functions keep no state: each puts
 * its text together from its arguments, and the error texts fall back on ErrorCodeText for the
 * wording of a code. ChannelCaption alone changes its arguments in place, and the units it leaves
 * behind also matter to the measurement filter, which compares them with LinearUnitsText to decide
 * whether to convert levels to a ratio.
 */
#include "engine/MeasurementTexts.h"

#include "engine/ErrorCodeText.h"
#include "link/ResultCodes.h"

#include <cstdio>

namespace {

std::string CalibrationStatus(bool accountingCalib, bool calibMatches)
{
    if (!accountingCalib)
        return " (Некалиброванный)";
    return calibMatches ? "(Калиброванный)" : "(Некалиброванный)";
}

std::string CoefficientCaption(const char* quantity, bool accountingCalib, bool calibMatches,
                               std::string& units)
{
    // Any text other than the linear one, an empty one included, becomes dB, so the caption and
    // the units agree.
    if (units != LinearUnitsText)
        units = DbUnitsText;
    return quantity + units + " " + CalibrationStatus(accountingCalib, calibMatches);
}

} // namespace

void ChannelCaption(std::uint8_t mode, bool accountingCalib, bool calibMatches,
                    std::string& caption, std::string& units)
{
    switch (mode) {
    case 0:
        caption = "Мощность, дБм";
        units = "дБм";
        break;
    case 1:
        caption = CoefficientCaption("Модуль коэффициента передачи (КП), ", accountingCalib,
                                     calibMatches, units);
        break;
    case 2:
        caption = CoefficientCaption("Модуль коэффициента отражения (КО), ", accountingCalib,
                                     calibMatches, units);
        break;
    case 3:
        caption = std::string("КСВН") +
                  (accountingCalib && calibMatches ? " (Калиброванный)" : " (Некалиброванный)");
        // VSWR has no unit. The empty text also keeps the measurement filter from taking the
        // channel for a linear ratio and converting it a second time.
        units.clear();
        break;
    default:
        break;
    }
}

std::string CalibrationLoadQuestion(int step)
{
    // Any step other than 1 asks for the short circuit.
    const std::string load = step == 1 ? "ХХ" : "КЗ";
    return "Калибровка на " + load + ".\t\t\t\n\t\t\t\nПодключите нагрузку " + load +
           " к измерительному разъему датчика КСВН. \t\t\t\nПродолжить выполнение калибровки?";
}

std::string IncompatibleCalibrationsMessage()
{
    const std::string tabs(24, '\t');
    return "Калибровочные данные для правого канала " + tabs +
           " не могут быть использованы т.к. они не" + tabs +
           " совместимы с калибровочными данными " + tabs + " для левго канала";
}

std::string DeviceErrorText(const std::string& codeMessage, int code, const std::string& sourceFile,
                            int line)
{
    char hex[16];
    // The cast shows a negative code as its 32-bit pattern: -1 prints as FFFFFFFF, with -1 in the
    // brackets. Eight digits and the terminator fit the buffer.
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
    return codeMessage + "\r\nКод ошибки: 0x" + hex + " (" + std::to_string(code) + ")" +
           "\r\n Файл \"" + sourceFile + "\" строка " + std::to_string(line);
}

std::string InstrumentCodeText(int code, const sDeviceInfo& identified, std::uint8_t foundModel)
{
    // Comes first because the model name and the upper frequency used below mean something only
    // after an identification.
    if (identified.model == MODEL_UNKNOWN)
        return ErrorCodeText(code);
    const std::string model = ModelName(identified.model);
    if (code == ERR_FREQUENCY_RANGE)
        return ErrorCodeText(code) + " " + model + ": 10…" + std::to_string(identified.upperFrequency) + " МГц";
    // Two models are named here: the one just found and the one the window was opened for.
    if (code == ERR_MODEL_CHANGED)
        return "Прибор определился как " + ModelName(foundModel) + ", а окно открыто для " + model +
               ": его план и пределы не для этого прибора, и ничего не послано. Закройте окно и "
               "откройте его снова (\"Файл → Новый\").";
    return ErrorCodeText(code);
}

std::string ReplyLengthText(int length, int expected)
{
    // Expects two different lengths; equal ones would get the text for a reply that is too long.
    return ErrorCodeText(length < expected ? ERR_BYTES_MISSING : ERR_REPLY_TOO_LONG) + ": " +
           std::to_string(length) + " байт вместо " + std::to_string(expected);
}

std::string InstrumentErrorText(const std::string& message, int code)
{
    // The number is added in both cases, so the code can be read even beside a message from the
    // instrument.
    return (message.empty() ? ErrorCodeText(code) : message) + "\n\r Номер ошибки: " + std::to_string(code);
}

std::string RfOffNotSentText(const std::string& instrument, int code)
{
    return "Выход СВЧ прибора " + instrument +
           " может остаться включённым: команда выключения не дошла "
           "до прибора (" +
           ErrorCodeText(code) + ", код " + std::to_string(code) +
           ").\nВыключение будет "
           "послано снова, как только прибор ответит.";
}

std::string RfOffSentAgainText(const std::string& instrument)
{
    return "Выход СВЧ прибора " + instrument + " выключен повторной командой";
}

std::string RfOffReachedText(const std::string& instrument)
{
    return "Выход СВЧ прибора " + instrument + " выключен: команда выключения дошла до прибора.";
}

std::string RfOffNeverConfirmedText(const std::string& instrument)
{
    return "Выход СВЧ прибора " + instrument +
           " может остаться включённым: прибор так и не подтвердил команду выключения. Выключите "
           "выход СВЧ на самом приборе.";
}

std::string SyncWaitText(const std::string& address, unsigned dots)
{
    // `dots` is the exact number of full stops, and 0 leaves the line without any.
    return address + "\nОжидание сигнала синхронизации" + std::string(dots, '.');
}
