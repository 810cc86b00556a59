// After the box that tells that the data folder cannot be used: the notices about files in that
// folder go to the log, naming the file and the reason as the box would; questions and notices
// about other files still show.
#include "app/DataFolderNotices.h"

#include "support/LogRecorder.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

namespace {

TEST(DataFolderNotices, NoticesAboutTheFoldersFilesAreLoggedOthersShow)
{
    test_support::ScriptedMessageService boxes;
    test_support::LogRecorder log;
    const std::string notRead = "Ошибка при загрузке настроек программы\nНе удалось открыть файл "
                                "/home/u/Meltra/settings.xml: файловая система доступна только для чтения";
    {
        const DataFolderNotices notices("/home/u/Meltra");
        EXPECT_EQ(components::ShowMessage(notRead, "Ошибка", components::Buttons::Ok, components::Icon::Error),
                  components::Answer::Ok);
        // A folder whose name only begins like the data folder's is another folder.
        components::ShowError("Не удалось открыть файл /home/u/Meltra-old/a.xml: нет такого файла или папки");
        boxes.answers = {components::Answer::Yes};
        EXPECT_TRUE(components::AskYesNo("Перезаписать /home/u/Meltra/Profiles/a.xml?", "Вопрос"));
    }
    components::ShowError("Не удалось открыть файл /home/u/Meltra/hotprof.xml: нет такого файла или папки");
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Не удалось открыть файл /home/u/Meltra-old/a.xml: нет такого файла или папки",
                                        "Перезаписать /home/u/Meltra/Profiles/a.xml?",
                                        "Не удалось открыть файл /home/u/Meltra/hotprof.xml: нет такого файла или папки"}));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Папка данных не готова, окно «Ошибка» не показано: " + notRead});
}

} // namespace
