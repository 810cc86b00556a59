/*
 * Turns a numeric result code into the Russian message shown for it. Socket errors, the program's
 * own link and file errors and the codes reported by the instrument share one table, searched from
 * the top, with a general message for a code that has no entry.
 */
#include "engine/ErrorCodeText.h"

#include "link/DevCommand.h"
#include "link/ResultCodes.h"

#include <cstdint>

namespace {

// The text points to a string literal, which lives as long as the program, so entries own nothing.
struct CodeText {
    uint16_t key;
    const char* text;
};

// Keeps the low 16 bits: 75596 becomes 10060, and -1 becomes 65535. Table keys and the looked-up
// code both pass through here, so they compare alike whatever the upper bits or sign of the code.
constexpr uint16_t Key(int code) { return static_cast<uint16_t>(code); }

// Several codes may share a text, but two entries whose keys agree in the low 16 bits would leave
// the later one unreachable, since the search stops at the first match.
constexpr CodeText kTexts[] = {
    {Key(WSAENOTSOCK), "Неверный дескриптор сокета"},
    {Key(WSAECONNABORTED), "Соединение с прибором разорвано"},
    {Key(WSAECONNRESET), "Соединение с прибором разорвано"},
    {Key(WSAENOTCONN), "Отсутствует подключение в прибору"},
    {Key(WSAESHUTDOWN), "Соединение было закрыто"},
    {Key(WSAEHOSTUNREACH), "Прибор недоступен"},
    // What a lost or silent link gives besides.
    {Key(WSAEINTR), "Обмен с прибором прерван"},
    {Key(WSAEADDRNOTAVAIL), "Адрес прибора недопустим"},
    {Key(WSAENETDOWN), "Сеть не работает"},
    {Key(WSAENETUNREACH), "Сеть прибора недоступна"},
    {Key(WSAENETRESET), "Соединение с прибором разорвано"},
    {Key(WSAETIMEDOUT), "Прибор не отвечает: соединение с ним потеряно"},
    {Key(WSAECONNREFUSED), "Прибор отказал в соединении"},
    {Key(WSAEHOSTDOWN), "Прибор выключен или недоступен"},
    {Key(WSAHOST_NOT_FOUND), "Адрес прибора не найден"},
    {Key(WSATRY_AGAIN), "Адрес прибора не удалось определить"},
    {Key(ERR_ASYNC_SEND), "Команда не передана прибору"},
    {Key(ERR_SEND_TIMEOUT), "Вышло время передачи команды прибору"},
    {Key(ERR_RECEIVE_TIMEOUT), "Вышло время ожидания ответа от прибора"},
    {Key(ERR_FILE_OPEN), "Не удалось открыть файл"},
    {Key(ERR_FILE_WRITE), "Не удалось записать в файл"},
    {Key(ERR_FILE_READ), "Не удалось прочитать из файла"},
    {Key(ERR_FILE_DATA), "Данные прочитанные из файла не верны"},
    {Key(ERR_BAD_SIGNATURE), "Данные принятые от прибора повреждены (неверная сигнатура пакета)"},
    {Key(ERR_BYTES_MISSING), "Ответ прибора короче ожидаемого"},
    {Key(ERR_REPLY_TOO_LONG), "Ответ прибора длиннее ожидаемого"},
    {Key(ERR_REPLY_MISMATCH), "Данные принятые от прибора повреждены (ответ не на тот запрос)"},
    {Key(ERR_INVALID_ARGUMENT), "Недопустимое значение параметра прибора"},
    {Key(ERR_FREQUENCY_RANGE), "Частота вне диапазона прибора"},
    {Key(ERR_MODEL_CHANGED), "По адресу прибора отвечает прибор другой модели"},
    {Key(XR_UNKNOWN_COMMAND), "Прибор принял неизвестную команду"},
    {Key(XR_UNKNOWN_PARAMETER), "Прибор принял неизвестный параметр"},
    {Key(XR_PARAMETER_INCORRECT), "Прибор принял некорректный параметр"},
    {Key(XR_PLD_ERROR), "Нет ответа от ПЛИС"},
    {Key(XR_LO1_NO_PLL), "Нет захвата LO1"},
    {Key(XR_LO2_NO_PLL), "Нет захвата LO2"},
    {Key(XR_LO3_NO_PLL), "Нет захвата LO3"},
    {Key(XR_SYNC_TIMEOUT), "Превышение времени ожидания синхросигнала"},
    {Key(XR_SYNTH_TIMEOUT), "Превышение времени ожидания от синтезатора"},
    {Key(XR_ADC_ERROR), "Ошибка АЦП"},
};

} // namespace

std::string ErrorCodeText(int code)
{
    for (const CodeText& t : kTexts)
        if (t.key == Key(code))
            return t.text;
    // Reached only after the whole table was tried, so a new code without an entry still yields a
    // message.
    return "Неизвестная ошибка";
}
