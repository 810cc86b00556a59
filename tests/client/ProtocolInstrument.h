#pragma once
// An instrument for the service tool's tests that keeps its parameters and answers every
// request as the packet protocol says an instrument does, whatever the tool expects: each
// parameter with its own number of values, each value in the size and fraction the request's
// FlagB asks for (cut to that size), the request's FlagA, FlagB, Reserved and Id echoed. A
// write stores the values it carries and is answered with them. Faults of a real line can be
// set per parameter: an answer cut short of its header's length or inside its header, one that
// carries bytes beyond it, one in a format of its own, one with fewer values than its header
// announces, one sent late, slowly in pieces (or paused) or held until the test lets it go, held
// and sent in reverse order, refused, with another command or another Id, with a wrong signature, or none at all; or the
// connection closed instead of an answer; a body cut to a given size, any command code, a curve
// of its own. A fault may hold for one answer of its parameter only, the next or a later one. The next answer of a parameter may be held a
// while, as by an instrument busy storing it: the answers after it follow it in order, as they
// do a slow answer's pieces. It serves one connection at a time on the loopback, from its own thread;
// what it held back for a connection goes with it. An answer may also be kept back until the
// next answer of its parameter goes out, and follow it in the same write; and a held answer may
// carry, inside its body, the head of the answer to the request taken in last, as memory that
// holds a copy of an earlier exchange does.
//
// An instrument that fails on every connection can be set up too: every answer, the reset's
// included, with one fault; a text line greeting each connection, as a service that is not the
// instrument sends; connections closed as soon as they are accepted; or connections that are
// never accepted, the listener's queue full.
#include "link/DevCommand.h"
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace client_test {

class ProtocolInstrument {
public:
    // How the instrument answers one parameter.
    enum class Fault {
        None,
        Silent,      // no answer at all
        Short,       // the header's length, but fewer body bytes
        Long,        // two bytes more than the header's length
        OwnFormat,   // 2-byte values whatever the request asks, FlagB 0x20
        FewValues,   // FlagA as asked, but the body (and its length) half the values; a memory
                     // read gets its range without the bytes
        Late,        // the whole answer, after LateMs()
        Refused,     // the answer with the status XR_PARAMETER_INCORRECT
        OtherCommand, // the answer of an XR_SET to an XR_GET and the other way round; of an
                      // XR_TEST to any other request without a parameter, of an XR_RESET to XR_TEST
        OtherId,     // the answer with an Id 7 above the request's
        Close,       // the connection closed instead of an answer
        UnknownParameter, // status XR_UNKNOWN_PARAMETER, the identifier alone
        Slow,        // the whole answer in pieces spread evenly over a time (SetSlow)
        Reversed,    // held back until SetReversed's count of such answers is held, then sent
                     // all at once, the last first
        HeadCut,     // the first 10 bytes of the header and nothing more
        KeptBack,    // held back until the next answer of the parameter goes out, then sent
                     // right after it in the same write
        WrongSignature, // the whole answer, with a signature that is not the protocol's
        Split,       // the first half of the answer at once, the rest once ReleaseSplit() is
                     // called, as a segment lost on the line and sent again
        Held,        // nothing at once, the whole answer once ReleaseSplit() is called
    };
    using Clock = std::chrono::steady_clock;

    ProtocolInstrument()
    {
        // Values in the parameters' own units; texts of the text parameters.
        values_ = {
            {P_FREQUENCY, {1000000000, 11, 1000000}}, {P_MODE, {2}}, {P_AVERAGING, {3}}, {P_INTERVAL, {0, 500}},
            {P_TEMPERATURE, {36, 41}}, {P_SYNC_IN, {0, 0}}, {P_SYNC_OUT, {0, 0, 10}}, {P_SYNC_OUT2, {1, 0, 4095}},
            {P_RF_OUT, {1, -10.5}}, {P_RUN_TIME, {70000, 5000}}, {P_EXT_REF_GEN, {0}}, {P_ADC_PARAM, {1, 2, 3}},
            {P_CONFIG, {0x3F}}, {P_GEN_SYNC, {1000, 2000}},
            // An empty frequency list (its first part, no frequency) and an empty regulation curve.
            {P_CALIBR_FREQ, {0}}, {P_REGUL_CURVE, {0, 0, 0, 0, 0, 0}},
            // 192.168.0.7, 255.255.255.0, port 8888, MAC 0.17.34.51.68.85, gateway 192.168.0.1
            {P_ETHERNET, {0x0007, 0xC0A8, 0xFF00, 0xFFFF, 8888, 0x4455, 0x2233, 0x0011, 0x0001, 0xC0A8}},
            // The limits' twelve words: 10 MHz to 20 GHz, −10 to 10 dBm, 1 dBm, DACs 2000 and 300.
            {P_MINMAX, {38528, 152, 0, 51200, 43031, 4, 62976, 2560, 256, 2000, 0, 4800}},
        };
        texts_ = {{P_SER_NUM, "K5T-04 N17"}, {P_DATES, "2026-02-01"}};
        listener_ = test_support::ListenOnLoopback(port_, "protocol instrument");
        thread_ = std::thread([this] { Serve(); });
    }
    ~ProtocolInstrument()
    {
        stopping_ = true;
        thread_.join();
        if (client_ >= 0)
            ::close(client_);
        for (const int queued : queued_)
            ::close(queued);
        ::close(listener_);
    }
    ProtocolInstrument(const ProtocolInstrument&) = delete;
    ProtocolInstrument& operator=(const ProtocolInstrument&) = delete;

    int Port() const { return port_; }
    // How long a late answer is held back.
    static constexpr int LateMs() { return 2500; }
    // The late answers sent so far.
    int LateSent() const { return lateSent_; }
    // Late answers held back still: each goes out at its time, or goes with its connection.
    std::size_t LateHeld()
    {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(late_.begin(), late_.end(), [](const Held& held) { return held.late; }));
    }

    // The connections accepted so far.
    int Connections() const { return connections_; }
    // Where the requests of the connection accepted last begin in Requests().
    std::size_t FirstOfConnection()
    {
        std::lock_guard lock(mutex_);
        return firstOfConnection_;
    }

    // Closes the connection, as an instrument that goes away does.
    void DropConnection() { dropping_ = true; }

    // Every answer from now on, of any command, goes out with `fault` (Silent, Short — a bare
    // answer cut inside its header —, Late or WrongSignature); None: each as its parameter's.
    void SetEveryAnswer(Fault fault) { every_ = fault; }
    // Each connection accepted from now on is greeted with `line`.
    void SetGreeting(std::string line)
    {
        std::lock_guard lock(mutex_);
        greeting_ = std::move(line);
    }
    // No connection is accepted from now on, the one served stays: connects hang, the
    // listener's queue filled up by connections that are never taken.
    void HangConnects()
    {
        hanging_ = true;
        // The serving thread no longer looks at the listener once it has turned twice.
        for (const int turn = turns_; turns_ < turn + 2;)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int tries = 0; tries < 64; ++tries) {
            const int queued = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            queued_.push_back(queued);
            ::connect(queued, reinterpret_cast<sockaddr*>(&to), sizeof to);
            pollfd p{queued, POLLOUT, 0};
            // One the queue has no room for is never done.
            if (::poll(&p, 1, 200) == 0)
                return;
        }
        throw std::runtime_error("protocol instrument: the listener's queue never filled");
    }

    void SetFault(std::uint16_t id, Fault fault)
    {
        std::lock_guard lock(mutex_);
        faults_[id] = fault;
        once_.erase(id);
    }
    // The fault for one answer of the parameter, after `whole` answers of it sent whole; the
    // answers after it are whole.
    void SetFaultOnce(std::uint16_t id, Fault fault, int whole = 0)
    {
        SetFault(id, fault);
        std::lock_guard lock(mutex_);
        once_.insert(id);
        wholeFirst_[id] = whole;
    }
    // The fault for the next answer to a request of `command` without a parameter (a reset, say).
    void SetCommandFaultOnce(std::uint16_t command, Fault fault)
    {
        std::lock_guard lock(mutex_);
        commandFaults_[command] = fault;
    }
    // The fault for every answer to a request of `command` without a parameter from now on.
    void SetCommandFault(std::uint16_t command, Fault fault)
    {
        std::lock_guard lock(mutex_);
        commandFaultsEvery_[command] = fault;
    }
    // Each connection accepted from now on is closed at once, before any request is taken.
    void CloseEachConnection(bool closing) { closingEach_ = closing; }
    // A slow answer: pieces of `pieceBytes`, the first at once, the last `ms` later.
    void SetSlow(int ms, std::size_t pieceBytes)
    {
        std::lock_guard lock(mutex_);
        slowMs_ = ms;
        slowPiece_ = pieceBytes;
    }
    // The next answer of the parameter goes out `ms` after its request came.
    void DelayNext(std::uint16_t id, int ms)
    {
        std::lock_guard lock(mutex_);
        delays_[id] = ms;
    }
    // The next answer of the parameter held back (late or delayed) carries at byte `at` of its
    // frame the head of the answer to the request taken in last when it goes out (status 0,
    // length `length`), and `body` right after that head.
    void PlantInNextAnswer(std::uint16_t id, std::size_t at, std::uint16_t length, std::vector<std::uint8_t> body)
    {
        std::lock_guard lock(mutex_);
        plants_[id] = Plant{at, length, std::move(body)};
    }
    // The next answer, whatever its fault, is held whole until ReleaseSplit().
    void HoldNextAnswer()
    {
        std::lock_guard lock(mutex_);
        holdNext_ = true;
    }
    // The rest of the answer split last, or the whole answer held, goes out.
    void ReleaseSplit()
    {
        std::lock_guard lock(mutex_);
        late_.push_back({Clock::now(), std::exchange(splitRest_, {}), false});
    }
    // Reversed answers are sent in groups of `count`.
    void SetReversed(std::size_t count)
    {
        std::lock_guard lock(mutex_);
        reversedCount_ = count;
    }
    void SetValues(std::uint16_t id, std::vector<double> values)
    {
        std::lock_guard lock(mutex_);
        values_[id] = std::move(values);
    }
    // Answers of a parameter carry the body cut to `bytes` bytes, their length saying so.
    void SetAnswerBytes(std::uint16_t id, std::size_t bytes)
    {
        std::lock_guard lock(mutex_);
        answerBytes_[id] = bytes;
    }
    // Answers of a parameter carry the command `command`, whatever was asked.
    void SetAnswerCommand(std::uint16_t id, std::uint16_t command)
    {
        std::lock_guard lock(mutex_);
        answerCommands_[id] = command;
    }
    // The curve every curve read gets after the head it asks for: temperature, the curve's
    // length word (in bytes, as the instrument keeps it) and the values it carries.
    void SetCurve(std::vector<double> curve)
    {
        std::lock_guard lock(mutex_);
        curve_ = std::move(curve);
    }
    // The values the instrument holds for a parameter.
    std::vector<double> Values(std::uint16_t id)
    {
        std::lock_guard lock(mutex_);
        return values_[id];
    }
    // The values each XR_SET of a parameter carried, in order.
    std::vector<std::vector<double>> Writes(std::uint16_t id)
    {
        std::lock_guard lock(mutex_);
        return writes_[id];
    }
    // The text a text parameter holds, in Windows-1251 as the instrument keeps it.
    std::string Text(std::uint16_t id)
    {
        std::lock_guard lock(mutex_);
        return texts_[id];
    }
    // The instrument holds `text` (Windows-1251) in a text parameter from now on.
    void SetText(std::uint16_t id, std::string text)
    {
        std::lock_guard lock(mutex_);
        texts_[id] = std::move(text);
    }
    // Every request taken in, whole, in order.
    std::vector<std::vector<std::uint8_t>> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Requests of `command` and `parameter` taken in.
    std::size_t Taken(std::uint16_t command, std::uint16_t parameter)
    {
        std::size_t count = 0;
        for (const std::vector<std::uint8_t>& request : Requests())
            count += request.size() >= HEADER_SIZE + 2 && request[2] == command &&
                     (request[HEADER_SIZE] | request[HEADER_SIZE + 1] << 8) == parameter;
        return count;
    }
    // The header of the last request taken in; none before the first.
    std::optional<CommandHeader> LastRequest()
    {
        std::lock_guard lock(mutex_);
        if (requests_.empty())
            return std::nullopt;
        return DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(requests_.back().data(), HEADER_SIZE));
    }
    // The bodies of the XR_GET requests of a parameter, after the identifier.
    std::vector<std::vector<std::uint8_t>> Reads(std::uint16_t id)
    {
        std::lock_guard lock(mutex_);
        return reads_[id];
    }

private:
    using Bytes = std::vector<std::uint8_t>;

    void Serve()
    {
        Bytes pending;
        while (!stopping_) {
            ++turns_;
            if (dropping_.exchange(false) && client_ >= 0) {
                ::close(client_);
                client_ = -1;
            }
            SendDue();
            pollfd fds[2] = {{hanging_ ? -1 : listener_, POLLIN, 0}, {client_, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                if (client_ >= 0)
                    ::close(client_);
                client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                pending.clear();
                // What was held back for the last connection went with it.
                std::lock_guard lock(mutex_);
                late_.clear();
                reversed_.clear();
                keptBack_.clear();
                firstOfConnection_ = requests_.size();
                ++connections_;
                if (!greeting_.empty())
                    ::send(client_, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
                if (closingEach_) {
                    ::close(client_);
                    client_ = -1;
                }
                continue;
            }
            if (client_ < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(client_);
                client_ = -1;
                continue;
            }
            pending.insert(pending.end(), buffer, buffer + n);
            TakeRequests(pending);
        }
    }

    // Answers every whole request at the front of `pending`.
    void TakeRequests(Bytes& pending)
    {
        while (pending.size() >= HEADER_SIZE) {
            HeaderBytes headBytes;
            std::copy_n(pending.begin(), HEADER_SIZE, headBytes.begin());
            const CommandHeader request = DecodeHeader(headBytes);
            const std::size_t total = HEADER_SIZE + request.Length;
            if (pending.size() < total)
                return;
            const Bytes body(pending.begin() + HEADER_SIZE, pending.begin() + static_cast<std::ptrdiff_t>(total));
            {
                std::lock_guard lock(mutex_);
                requests_.emplace_back(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(total));
            Answer(request, body);
        }
    }

    void Answer(CommandHeader head, const Bytes& body)
    {
        head.Status = XR_NO_ERROR;
        answering_ = 0;
        const Fault every = every_;
        if ((head.Command != XR_GET && head.Command != XR_SET) || body.size() < 2) {
            const Fault fault = every == Fault::None ? TakeCommandFault(head.Command) : every;
            if (fault == Fault::Silent)
                return;
            if (fault == Fault::Close)
                return CloseClient();
            if (fault == Fault::OtherCommand)
                head.Command = head.Command == XR_TEST ? XR_RESET : XR_TEST;
            Disguise(head, fault);
            std::lock_guard lock(mutex_);
            return Send(head, {}, fault);
        }
        const std::uint16_t id = static_cast<std::uint16_t>(body[0] | body[1] << 8);
        answering_ = id;
        std::lock_guard lock(mutex_);
        const bool wholeFirst = once_.contains(id) && wholeFirst_[id]-- > 0;
        const Fault fault = every != Fault::None ? every : wholeFirst ? Fault::None : faults_[id];
        if (!wholeFirst && once_.erase(id) > 0)
            faults_[id] = Fault::None;
        const int delayMs = std::exchange(delays_[id], 0);
        if (fault == Fault::Silent)
            return;
        if (fault == Fault::UnknownParameter) {
            head.Status = XR_UNKNOWN_PARAMETER;
            return Send(head, Bytes(body.begin(), body.begin() + 2), Fault::None);
        }
        if (fault == Fault::Close)
            return CloseClient();
        if (fault == Fault::OwnFormat)
            head.FlagB = 0x20;
        Disguise(head, fault);
        const Bytes asked(body.begin() + 2, body.end());
        if (head.Command == XR_GET)
            reads_[id].push_back(asked);
        else
            Store(id, head.FlagB, body);
        // A curve is read by its head (frequency and table): the answer is that curve's.
        if (head.Command == XR_GET && id == P_REGUL_CURVE)
            values_[id] = WithCurve(CurveHead(Values(head.FlagB, body)));
        if (fault == Fault::OtherCommand)
            head.Command = head.Command == XR_GET ? XR_SET : XR_GET;
        Bytes answer = AnswerBody(id, head.FlagB, asked);
        if (fault == Fault::FewValues)
            answer.resize(id == P_RAM ? 10 : 2 + (answer.size() - 2) / 4 * 2);
        Reshape(id, head, answer);
        Send(head, answer, fault, delayMs);
    }

    // Takes the entry of `key` out of `map`; none when it has none.
    template <class Map>
    static std::optional<typename Map::mapped_type> TakeOut(Map& map, const typename Map::key_type& key)
    {
        const auto entry = map.find(key);
        if (entry == map.end())
            return std::nullopt;
        auto taken = std::move(entry->second);
        map.erase(entry);
        return taken;
    }
    Fault TakeCommandFault(std::uint16_t command)
    {
        std::lock_guard lock(mutex_);
        const auto every = commandFaultsEvery_.find(command);
        return TakeOut(commandFaults_, command).value_or(every == commandFaultsEvery_.end() ? Fault::None : every->second);
    }
    // The answer's status or Id as a refused one or one with another Id has it.
    static void Disguise(CommandHeader& head, Fault fault)
    {
        if (fault == Fault::Refused)
            head.Status = XR_PARAMETER_INCORRECT;
        if (fault == Fault::OtherId)
            head.Id += 7;
    }
    void CloseClient()
    {
        ::close(client_);
        client_ = -1;
    }

    // The values of a write as the request's format gives them.
    // The values of a body after its identifier, in the size and fraction of `flagB`.
    static std::vector<double> Values(std::uint8_t flagB, const Bytes& body)
    {
        const int size = flagB >> 4, fraction = flagB & 15;
        std::vector<double> values;
        for (std::size_t at = 2; size > 0 && at + static_cast<std::size_t>(size) <= body.size(); at += static_cast<std::size_t>(size)) {
            std::uint64_t raw = 0;
            for (int i = 0; i < size; ++i)
                raw |= std::uint64_t{body[at + static_cast<std::size_t>(i)]} << (8 * i);
            values.push_back(static_cast<double>(raw) / std::pow(256.0, fraction));
        }
        return values;
    }
    // The whole head of an empty curve chosen by `asked` (frequency, table): temperature and
    // length follow.
    static std::vector<double> CurveHead(std::vector<double> asked)
    {
        asked.resize(std::max<std::size_t>(asked.size(), 6));
        return asked;
    }

    // A curve's head asked for (frequency, table), then the curve set.
    std::vector<double> WithCurve(std::vector<double> head) const
    {
        if (curve_.empty())
            return head;
        head.resize(4);
        head.insert(head.end(), curve_.begin(), curve_.end());
        return head;
    }
    // The command and body size set for a parameter's answers.
    void Reshape(std::uint16_t id, CommandHeader& head, Bytes& answer)
    {
        if (const auto command = answerCommands_.find(id); command != answerCommands_.end())
            head.Command = command->second;
        if (const auto bytes = answerBytes_.find(id); bytes != answerBytes_.end())
            answer.resize(std::min(answer.size(), bytes->second));
    }

    void Store(std::uint16_t id, std::uint8_t flagB, const Bytes& body)
    {
        if (texts_.count(id)) {
            texts_[id] = std::string(body.begin() + 2, body.end()).c_str();
            return;
        }
        const std::vector<double> written = Values(flagB, body);
        writes_[id].push_back(written);
        // A curve's head written chooses the curve.
        values_[id] = id == P_REGUL_CURVE ? CurveHead(written) : written;
    }

    // As many as an answer's length can announce after the identifier and the range.
    static constexpr std::uint32_t kMostRamBytes = 0xFFFE - 10;

    static std::uint32_t Le32(const Bytes& bytes, std::size_t at)
    {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    }

    // Identifier, then each of the parameter's values in the asked size and fraction; a memory
    // read gets its range and bytes.
    Bytes AnswerBody(std::uint16_t id, std::uint8_t flagB, const Bytes& request)
    {
        Bytes body{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
        if (id == P_RAM && request.size() >= 8) {
            // The range asked for, then its bytes: each the low byte of its address.
            for (std::size_t i = 0; i < 8; ++i)
                body.push_back(request[i]);
            const std::uint32_t address = Le32(request, 0), count = Le32(request, 4);
            for (std::uint32_t i = 0; i < count && i < kMostRamBytes; ++i)
                body.push_back(static_cast<std::uint8_t>(address + i));
        } else if (texts_.count(id)) {
            const std::string& text = texts_[id];
            body.insert(body.end(), text.begin(), text.end());
            body.push_back(0);
        } else {
            const int size = flagB >> 4, fraction = flagB & 15;
            for (const double value : values_[id]) {
                const auto raw = static_cast<std::int64_t>(std::llround(value * std::pow(256.0, fraction)));
                for (int i = 0; i < size; ++i)
                    body.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(raw) >> (8 * i)));
            }
        }
        if (body.size() % 2 != 0)
            body.push_back(0);
        return body;
    }

    void Send(CommandHeader head, const Bytes& body, Fault fault, int delayMs = 0)
    {
        head.Length = static_cast<std::uint16_t>(body.size());
        if (fault == Fault::WrongSignature)
            head.Signature = 0x4B4F;
        const HeaderBytes h = EncodeHeader(head);
        Bytes frame(h.begin(), h.end());
        frame.insert(frame.end(), body.begin(), body.end());
        if (fault == Fault::Short)
            frame.resize(body.empty() ? 10 : frame.size() - body.size() / 2);
        if (fault == Fault::HeadCut)
            frame.resize(10);
        if (fault == Fault::Long)
            frame.insert(frame.end(), {0, 0});
        if (fault == Fault::KeptBack) {
            keptBack_[answering_] = frame;
            return;
        }
        // An answer kept back goes right after the next one of its parameter.
        if (const auto kept = keptBack_.find(answering_); kept != keptBack_.end()) {
            frame.insert(frame.end(), kept->second.begin(), kept->second.end());
            keptBack_.erase(kept);
        }
        if (std::exchange(holdNext_, false)) {
            splitRest_ = frame;
            return;
        }
        if (fault == Fault::Late) {
            late_.push_back({Clock::now() + std::chrono::milliseconds(LateMs()), frame, true, TakePlant()});
            return;
        }
        if (fault == Fault::Slow)
            return SendInPieces(frame, delayMs);
        if (fault == Fault::Split || fault == Fault::Held) {
            const auto rest = frame.begin() + static_cast<std::ptrdiff_t>(fault == Fault::Split ? frame.size() / 2 : 0);
            splitRest_.assign(rest, frame.end());
            frame.erase(rest, frame.end());
            if (frame.empty())
                return;
        }
        if (fault == Fault::Reversed)
            return SendReversed(frame);
        const auto at = std::max(Clock::now() + std::chrono::milliseconds(delayMs), InOrderAfter());
        if (at > Clock::now()) {
            late_.push_back({at, frame, false, TakePlant()});
            return;
        }
        if (client_ >= 0)
            ::send(client_, frame.data(), frame.size(), MSG_NOSIGNAL);
    }

    // When the last piece held in the stream's order goes out (none held: long ago).
    Clock::time_point InOrderAfter() const
    {
        Clock::time_point after{};
        for (const Held& held : late_)
            if (!held.late)
                after = std::max(after, held.at);
        return after;
    }

    // Queues the frame's pieces at even steps of the slow time from `delayMs` on, in the
    // stream's order.
    void SendInPieces(const Bytes& frame, int delayMs)
    {
        const std::size_t pieces = (frame.size() + slowPiece_ - 1) / slowPiece_;
        const auto start = std::max(Clock::now() + std::chrono::milliseconds(delayMs), InOrderAfter());
        for (std::size_t i = 0; i < pieces; ++i) {
            const auto at = start + std::chrono::milliseconds(pieces > 1 ? slowMs_ * static_cast<long>(i) / static_cast<long>(pieces - 1) : 0);
            const auto from = frame.begin() + static_cast<std::ptrdiff_t>(i * slowPiece_);
            const auto to = frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), (i + 1) * slowPiece_));
            late_.push_back({at, Bytes(from, to), false});
        }
    }

    // Holds the frame; once the group is full, sends it in one piece, the last frame first.
    void SendReversed(const Bytes& frame)
    {
        reversed_.push_back(frame);
        if (reversed_.size() < reversedCount_)
            return;
        Bytes group;
        for (auto held = reversed_.rbegin(); held != reversed_.rend(); ++held)
            group.insert(group.end(), held->begin(), held->end());
        reversed_.clear();
        if (client_ >= 0)
            ::send(client_, group.data(), group.size(), MSG_NOSIGNAL);
    }

    // Sends what was held back as its time comes, in the order held: what is due together goes
    // out in one piece, back to back.
    void SendDue()
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        Bytes due;
        int late = 0;
        for (auto held = late_.begin(); held != late_.end();) {
            if (held->at > now) {
                ++held;
                continue;
            }
            if (held->plant)
                PlantIn(held->bytes, *held->plant);
            due.insert(due.end(), held->bytes.begin(), held->bytes.end());
            late += held->late ? 1 : 0;
            held = late_.erase(held);
        }
        if (!due.empty() && client_ >= 0)
            ::send(client_, due.data(), due.size(), MSG_NOSIGNAL);
        lateSent_ += late;
    }

    struct Plant {
        std::size_t at;
        std::uint16_t length;
        Bytes body;
    };
    std::optional<Plant> TakePlant() { return TakeOut(plants_, answering_); }
    // Writes into `frame` the head of the answer to the request taken in last, then the plant's
    // body.
    void PlantIn(Bytes& frame, const Plant& plant) const
    {
        if (requests_.empty())
            return;
        CommandHeader head = DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(requests_.back().data(), HEADER_SIZE));
        head.Status = XR_NO_ERROR;
        head.Length = plant.length;
        const HeaderBytes h = EncodeHeader(head);
        Bytes planted(h.begin(), h.end());
        planted.insert(planted.end(), plant.body.begin(), plant.body.end());
        for (std::size_t i = 0; i < planted.size() && plant.at + i < frame.size(); ++i)
            frame[plant.at + i] = planted[i];
    }

    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> dropping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::uint16_t, std::vector<double>> values_;
    std::map<std::uint16_t, std::string> texts_;
    std::map<std::uint16_t, Fault> faults_;
    std::map<std::uint16_t, int> delays_; // how long the next answer of a parameter is held
    std::set<std::uint16_t> once_; // parameters whose fault holds for one answer
    std::map<std::uint16_t, int> wholeFirst_; // answers of such a parameter sent whole before it
    std::map<std::uint16_t, Fault> commandFaults_; // for the next answer of a command without a parameter
    std::map<std::uint16_t, Fault> commandFaultsEvery_; // for every answer of a command without a parameter
    std::map<std::uint16_t, std::vector<std::vector<double>>> writes_;
    std::map<std::uint16_t, std::vector<Bytes>> reads_;
    std::map<std::uint16_t, std::size_t> answerBytes_;
    std::map<std::uint16_t, std::uint16_t> answerCommands_;
    std::vector<double> curve_;
    std::vector<Bytes> requests_;
    struct Held {
        Clock::time_point at;
        Bytes bytes;
        bool late; // a late answer, not a piece of a slow one
        std::optional<Plant> plant{}; // a head written into it as it goes out
    };
    std::vector<Held> late_;
    std::vector<Bytes> reversed_; // reversed answers held
    Bytes splitRest_;             // the rest of the answer split last, held
    bool holdNext_ = false;       // the next answer is held whole
    std::size_t reversedCount_ = 1;
    int slowMs_ = 0;
    std::size_t slowPiece_ = 1024;
    std::atomic<int> lateSent_{0};
    std::uint16_t answering_ = 0; // the parameter of the answer being sent
    std::map<std::uint16_t, Bytes> keptBack_; // answers kept back, by parameter
    std::map<std::uint16_t, Plant> plants_;   // heads to plant in the next held answer
    std::atomic<int> connections_{0};
    std::atomic<Fault> every_{Fault::None}; // the fault of every answer
    std::string greeting_;                  // sent to each connection accepted
    std::atomic<bool> hanging_{false};      // connections are no longer accepted
    std::atomic<bool> closingEach_{false};  // connections are closed as soon as accepted
    std::atomic<int> turns_{0};             // turns of the serving thread
    std::vector<int> queued_;               // connections that fill the listener's queue
    std::size_t firstOfConnection_ = 0;
};

} // namespace client_test
