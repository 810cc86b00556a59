// The data folder that cannot be used, told once: its box and log line; while the main window
// starts or ends, the notices about files in that folder go to the log, naming the file and the
// reason as the box would. Between start and end they show (a window that cannot open, a user's
// action that fails), and so do questions and notices about other files.
#include "app/DataFolderNotices.h"

#include "support/LogRecorder.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

namespace {

TEST(DataFolderNotices, OnlyTheStartAndTheEndLogTheFoldersNotices)
{
    test_support::ScriptedMessageService boxes;
    test_support::LogRecorder log;
    const std::string fault = "Папку данных «/home/u/Meltra» не удалось подготовить: на месте папки лежит файл.";
    const std::string notRead = "Ошибка при загрузке настроек программы\nНе удалось открыть файл "
                                "/home/u/Meltra/settings.xml: на месте папки лежит файл";
    const std::string notSaved = "Выбор детекторных характеристик не сохранён: не удалось создать файл "
                                 "«/home/u/Meltra/k5t.ini»: на месте папки лежит файл";
    {
        const DataFolderNotices notices("/home/u/Meltra", fault);
        {
            const DataFolderNotices::StartOrEnd starting;
            EXPECT_EQ(components::ShowMessage(notRead, "Ошибка", components::Buttons::Ok, components::Icon::Error),
                      components::Answer::Ok);
            // A folder whose name only begins like the data folder's is another folder.
            components::ShowError("Не удалось открыть файл /home/u/Meltra-old/a.xml: нет такого файла или папки");
            boxes.answers = {components::Answer::Yes};
            EXPECT_TRUE(components::AskYesNo("Перезаписать /home/u/Meltra/Profiles/a.xml?", "Вопрос"));
        }
        components::ShowError(notSaved); // the user's pick, between start and end
    }
    components::ShowError("Не удалось открыть файл /home/u/Meltra/hotprof.xml: нет такого файла или папки");
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{fault, "Не удалось открыть файл /home/u/Meltra-old/a.xml: нет такого файла или папки",
                                        "Перезаписать /home/u/Meltra/Profiles/a.xml?", notSaved,
                                        "Не удалось открыть файл /home/u/Meltra/hotprof.xml: нет такого файла или папки"}));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{fault, "Папка данных не готова, окно «Ошибка» не показано: " + notRead}));
}

} // namespace
