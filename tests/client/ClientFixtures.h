#pragma once
// Shared pieces of the service tool's tests: the window's logic over a control model and a
// test socket, frames of the tool's requests and the instrument's answers, a temporary folder.
#include "TestSocket.h"
#include "client/ClientUnit.h"
#include "client/ControlModel.h"
#include "support/ScriptedInstrument.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace client_test {

using scripted::Bytes;
using scripted::Le;
using scripted::operator+;

// A request as the tool sends it: status 0xFFFF.
inline Bytes ToolRequest(std::uint16_t command, std::uint32_t id, std::uint8_t flagA, std::uint8_t flagB,
                         const Bytes& body = {})
{
    CommandHeader h;
    h.Signature = PACKET_SIGNATURE;
    h.Command = command;
    h.Status = -1;
    h.FlagA = flagA;
    h.FlagB = flagB;
    h.Id = id;
    return scripted::Frame(h, body);
}

// An answer with the given status.
inline Bytes Answer(std::uint16_t command, std::uint32_t id, std::int16_t status, std::uint8_t flagA,
                    std::uint8_t flagB, const Bytes& body = {})
{
    return scripted::Reply(command, id, status, flagA, flagB, body);
}

// The reset that every connection starts with.
inline Bytes ResetRequest(std::uint32_t id = 1)
{
    return ToolRequest(XR_RESET, id, 1, 0x20);
}

// The window's logic, started as the form starts it.
struct Tool {
    Tool()
    {
        socket.Attach(unit);
        unit.FormCreate();
    }
    // Connects to a loopback port and serves the connect event (which sends the reset).
    void Connect(int port)
    {
        view.SetText("edClientAddress", "127.0.0.1");
        view.SetText("edClientPort", std::to_string(port));
        unit.Click("btClientConnect");
        socket.Serve(0);
    }
    client::ControlModel view;
    TestSocket socket;
    client::ClientUnit unit{view, socket};
};

// A fresh folder, removed with the object.
class TempDir {
public:
    TempDir()
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("k5t_client_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

    // Writes a file into the folder; its path.
    std::string File(const std::string& name, const std::string& bytes) const
    {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// A tool connected to a scripted instrument, the answer to the connect's reset taken in, with
// short waits: 400 ms for an answer, for a write's too.
struct ConnectedTool {
    explicit ConnectedTool(std::vector<scripted::Step> script) : instrument(std::move(script))
    {
        tool.Connect(instrument.Port());
        tool.unit.Exchange().WaitForAnswer(1);
        tool.unit.SetWriteWaitMs(400);
        tool.unit.Exchange().SetAnswerWaitMs(400);
    }
    TempDir folder;
    scripted::ScriptedInstrument instrument;
    Tool tool;
};

} // namespace client_test
