#include "components/qt/QtTranslation.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdlib>
#include <string_view>

namespace components {
namespace {

// "C", "POSIX", "C.UTF-8" and the like: the locale of no language.
bool NoLanguage(std::string_view locale)
{
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    return name == "C" || name == "POSIX";
}

// The texts of the file dialogs that "qtbase_ru" lacks: the type of a folder and a drive.
class FileDialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (std::string_view(context) != "QAbstractFileIconProvider")
            return {};
        if (std::string_view(sourceText) == "Folder")
            return QStringLiteral("Папка");
        if (std::string_view(sourceText) == "Drive")
            return QStringLiteral("Диск");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void UseRussianLocaleByDefault()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        if (!NoLanguage(value))
            return; // the user's own
        break;
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "ru_RU.UTF-8", 1);
}

QTranslator* InstallQtTranslation(QCoreApplication& application, const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(new FileDialogTexts(translator));
    return translator;
}

} // namespace components
