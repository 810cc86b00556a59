#pragma once
// Qt's own texts (the buttons of message boxes, the file, print and preview dialogs) in Russian,
// as every text of the programs is: Qt's translation of its base library, "qtbase_ru", from
// Qt's translations folder, and the few texts of the file dialogs that it lacks ("Folder").
// Without that file Qt's texts stay English and the program runs on. Dates and numbers follow
// the user's locale, Russian when the environment names none.
#include <QLibraryInfo>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace components {

// Names Russian ("ru_RU.UTF-8" in LANG) as the program's locale when the environment names none:
// the first of LC_ALL, LC_MESSAGES and LANG that is set is missing or "C" or "POSIX" (with or
// without an encoding). Called first in main, before the application object reads the locale.
void UseRussianLocaleByDefault();

// The installed translator (owned by the application); null when the file was not there.
QTranslator* InstallQtTranslation(QCoreApplication& application,
                                  const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace components
