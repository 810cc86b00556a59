#include "client/ProgramUpload.h"

#include "client/DeveloperRequests.h"
#include "platform/files.h"

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace client {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Asks for the program file and reads it; nothing when cancelled or unreadable (said so).
std::optional<Bytes> AskProgram(IClientView& view, const std::string& filter, std::string& fileName)
{
    fileName = view.AskOpenFileName(filter, "bin");
    if (fileName.empty())
        return std::nullopt;
    const auto text = platform::ReadWholeFile(fileName);
    if (!text) {
        view.ShowMessage(kOpenFileFailed);
        return std::nullopt;
    }
    return Bytes(text->begin(), text->end());
}

bool Confirm(IToolHost& host, const std::string& what, std::uint16_t parameter, const std::string& fileName,
             std::size_t size)
{
    return host.AskToWrite("Записать в прибор " + what + " из файла " + fileName + " (" + std::to_string(size) +
                               " байт)?",
                           RequestName(XR_SET, parameter), true);
}

// The DSP program's size and first bytes; the refusal's message, empty when it may go out.
std::string DspProgramProblem(const Bytes& program)
{
    if (program.size() < 2 || program.size() > kDspMaxSize)
        return "Неправильный размер программы: " + std::to_string(program.size()) + " байт (допустимо от 2 до " +
               std::to_string(kDspMaxSize) + ")";
    if ((program[0] != 0x2F && program[0] != 0xDF) || program[1] != 0x00)
        return kBadProgramFormat;
    return {};
}

// A boot ROM request written straight from the request header (its Id and status as they are):
// identifier, offset and size, then the bytes for a write. Waits for the parameter answer.
WaitEnd SendBootRom(IToolHost& host, std::uint16_t command, std::size_t offset, std::size_t size,
                    std::span<const std::uint8_t> bytes)
{
    PacketExchange& exchange = host.Exchange();
    CommandHeader& head = exchange.State().RequestHead;
    Bytes body;
    AppendLe(body, P_BOOTROM, 2);
    AppendLe(body, offset, 2);
    AppendLe(body, size, 2);
    body.insert(body.end(), bytes.begin(), bytes.end());
    head.Command = command;
    head.Length = static_cast<std::uint16_t>(body.size());
    head.FlagA = 1;
    head.FlagB = 0x20;
    host.ClearParameterAnswer();
    exchange.WriteData(EncodeHeader(head));
    exchange.WriteData(body);
    return exchange.WaitAnswerTo(head.Id, host.WriteWaitMs());
}

// How far a write of the program went: what stopped it (WriteFailure; empty when the whole
// program was written), how its last request ended, the bytes the instrument confirmed before.
struct Written {
    std::string failure;
    WaitEnd end = WaitEnd::Done;
    std::size_t confirmed = 0;
};

// Writes the program in chunks, each confirmed before the next.
Written WriteDsp(IToolHost& host, const Bytes& program)
{
    Written written;
    for (std::size_t offset = 0; offset < program.size(); offset += kDspChunk) {
        const std::size_t count = std::min(kDspChunk, program.size() - offset);
        Bytes chunk(program.begin() + static_cast<std::ptrdiff_t>(offset),
                    program.begin() + static_cast<std::ptrdiff_t>(offset + count));
        if (chunk.size() % 2)
            chunk.push_back(0);
        written.end = SendBootRom(host, XR_SET, offset, chunk.size(), chunk);
        written.failure = WriteFailure(host, written.end, XR_SET, P_BOOTROM);
        if (!written.failure.empty())
            return written;
        written.confirmed += chunk.size();
    }
    return written;
}

// Reads each chunk back and compares the bytes the answer carried for exactly that chunk: the
// box that says what went wrong, empty when every chunk came back as written.
std::string VerifyDsp(IToolHost& host, const Bytes& program)
{
    PacketState& state = host.Exchange().State();
    for (std::size_t offset = 0; offset < program.size(); offset += kDspChunk) {
        const std::size_t count = std::min(kDspChunk, program.size() - offset);
        state.BootRomReadBack.fill(0);
        state.BootRomReadBackCount = 0;
        const WaitEnd end = SendBootRom(host, XR_GET, offset, count, {});
        if (const std::string failure = WriteFailure(host, end, XR_GET, P_BOOTROM); !failure.empty())
            return failure + "\n" + kVerifyFailed;
        const auto& back = state.BootRomReadBack;
        const auto word = [&](int at) { return static_cast<std::size_t>(back[at] | back[at + 1] << 8); };
        const bool same = state.BootRomReadBackCount >= 4 + count && word(0) == offset && word(2) == count &&
                          std::equal(back.begin() + 4, back.begin() + 4 + static_cast<std::ptrdiff_t>(count),
                                     program.begin() + static_cast<std::ptrdiff_t>(offset));
        if (!same)
            return kVerifyFailed;
    }
    return {};
}

} // namespace

void btDSPUpdateClick(IToolHost& host)
{
    IClientView& view = host.View();
    std::string fileName;
    const auto program = AskProgram(view, "Программа для DSP (*.bin);;Все файлы (*)", fileName);
    if (!program)
        return;
    if (const std::string problem = DspProgramProblem(*program); !problem.empty()) {
        view.ShowMessage(problem);
        return;
    }
    if (!Confirm(host, "программу DSP", P_BOOTROM, fileName, program->size()))
        return;
    host.Click("btXR_RESET");
    host.SetBusy(true);
    const Written written = WriteDsp(host, *program);
    if (!written.failure.empty()) {
        host.Restart();
        throw std::runtime_error(
            WriteStoppedMessage(written.failure, written.end, {kProgramIncomplete, 0, written.confirmed}));
    }
    const std::string problem = VerifyDsp(host, *program);
    host.Restart();
    if (!problem.empty())
        throw std::runtime_error(problem);
    view.ShowMessage("Записанно и проверено " + std::to_string(program->size()) + " байт");
}

void btKeybUpdateClick(IToolHost& host)
{
    IClientView& view = host.View();
    std::string fileName;
    const auto program = AskProgram(view, "Программа для клавиатуры (*.bin);;Все файлы (*)", fileName);
    if (!program || program->empty())
        return;
    if (!Confirm(host, "программу клавиатуры", P_KEYBOARD_PROGRAM, fileName, program->size()))
        return;
    host.Click("btXR_RESET");
    PacketExchange& exchange = host.Exchange();
    std::uint64_t address = static_cast<std::uint64_t>(EditIntegerOr(view.Text("edKeyboardAddress"), 0));
    const std::uint64_t from = address;
    host.SetBusy(true);
    for (std::size_t offset = 0; offset < program->size(); offset += kKeyboardChunk) {
        const std::size_t count = std::min(kKeyboardChunk, program->size() - offset);
        const std::size_t size = count + count % 2;
        Bytes data;
        AppendLe(data, address, 4);
        AppendLe(data, size, 4);
        data.insert(data.end(), program->begin() + static_cast<std::ptrdiff_t>(offset),
                    program->begin() + static_cast<std::ptrdiff_t>(offset + count));
        const std::uint32_t id = exchange.SendCommand(XR_SET, 1, 4, 0, ParameterBytes(P_KEYBOARD_PROGRAM), data);
        const WaitEnd end = exchange.WaitAnswerTo(id, exchange.AnswerWaitMs());
        if (const std::string failure = WriteFailure(host, end, XR_SET, P_KEYBOARD_PROGRAM); !failure.empty()) {
            host.SetBusy(false);
            throw std::runtime_error(WriteStoppedMessage(failure, end, {kProgramIncomplete, from, address - from}));
        }
        address += size;
    }
    host.SetBusy(false);
}

} // namespace client
