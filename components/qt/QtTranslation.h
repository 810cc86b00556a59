#pragma once
// Qt's own texts (the buttons of message boxes, the file, print and preview dialogs) in Russian,
// as every text of the programs is: Qt's translation of its base library, "qtbase_ru", from
// Qt's translations folder. Without that file Qt's texts stay English and the program runs on.
#include <QLibraryInfo>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace components {

// The installed translator (owned by the application); null when the file was not there.
QTranslator* InstallQtTranslation(QCoreApplication& application,
                                  const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace components
