#include "link/EthernetInterface.h"
#include "link/ResultCodes.h"
#include "support/Poll.h"
#include "support/ProcessStatus.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Short limits so that time-outs take a fraction of a second.
const EthernetInterface::Timeouts kFast{.receive = 300, .receiveQuick = 150, .send = 300, .connect = 200};

// A listening socket on 127.0.0.1 with a free port; the test plays the instrument on it.
class Peer {
public:
    explicit Peer(int backlog = 8)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, backlog);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    ~Peer()
    {
        for (int fd : accepted_)
            close(fd);
        StopListening();
    }
    int Port() const { return port_; }
    void StopListening()
    {
        if (listener_ >= 0)
            close(listener_);
        listener_ = -1;
    }
    // The next connection, or -1 when none comes within a second.
    int Accept()
    {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 1000) != 1)
            return -1;
        const int fd = accept(listener_, nullptr, nullptr);
        accepted_.push_back(fd);
        return fd;
    }
    // Drops an accepted connection with an RST instead of an orderly FIN.
    void Reset(int fd)
    {
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close(fd);
        std::erase(accepted_, fd);
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> accepted_;
};

// True once the link's side has acknowledged all that was sent on `fd`, an orderly end included.
bool Delivered(int fd)
{
    return test_support::PollUntil([fd] {
        int unacknowledged = -1;
        return ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
    });
}

void Write(int fd, const Bytes& bytes)
{
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

Bytes Read(int fd, size_t n)
{
    Bytes out(n);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = recv(fd, out.data() + done, n - done, 0);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    out.resize(done);
    return out;
}


Bytes Sequence(int n)
{
    Bytes b(n);
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

int64_t MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

} // namespace

TEST(EthernetInterface, ConnectsAndExchangesBytesArrivingInParts)
{
    Peer peer;
    EthernetInterface link("127.0.0.1", peer.Port(), kFast);
    ASSERT_TRUE(link.IsConnected());
    EXPECT_EQ(link.LastError(), 0);
    EXPECT_EQ(link.GetName(), "Ethernet");
    EXPECT_EQ(link.GetAddress(), "127.0.0.1");
    EXPECT_EQ(link.GetPort(), peer.Port());
    const int fd = peer.Accept();
    ASSERT_GE(fd, 0);

    const Bytes request = Sequence(22);
    int len = static_cast<int>(request.size());
    ASSERT_EQ(link.Send(request.data(), len), 0);
    EXPECT_EQ(len, 22); // left as it was
    EXPECT_EQ(Read(fd, request.size()), request);

    // The reply comes in three parts with pauses, all within the time-out.
    const Bytes reply = Sequence(40);
    std::thread instrument([&] {
        Write(fd, Bytes(reply.begin(), reply.begin() + 3));
        std::this_thread::sleep_for(milliseconds(40));
        Write(fd, Bytes(reply.begin() + 3, reply.begin() + 16));
        std::this_thread::sleep_for(milliseconds(40));
        Write(fd, Bytes(reply.begin() + 16, reply.end()));
    });
    Bytes got(40, 0);
    len = 16;
    EXPECT_EQ(link.Receive(got.data(), len), 0);
    EXPECT_EQ(len, 0);
    len = 24;
    EXPECT_EQ(link.ReceiveQuick(got.data() + 16, len), 0);
    instrument.join();
    EXPECT_EQ(got, reply);
}

TEST(EthernetInterface, ReceiveTimeOutLeavesTheMissingCountAndKeepsTheConnection)
{
    struct Case {
        const char* name;
        bool quick;
        int limitMs;
    };
    for (const Case c : {Case{"receive", false, kFast.receive}, Case{"quick", true, kFast.receiveQuick}}) {
        SCOPED_TRACE(c.name);
        Peer peer;
        EthernetInterface link("127.0.0.1", peer.Port(), kFast);
        const int fd = peer.Accept();
        Write(fd, Sequence(10));
        Bytes got(16, 0);
        int len = 16;
        const auto start = Clock::now();
        const int result = c.quick ? link.ReceiveQuick(got.data(), len) : link.Receive(got.data(), len);
        EXPECT_EQ(result, ERR_RECEIVE_TIMEOUT);
        EXPECT_GE(MillisecondsSince(start), c.limitMs);
        EXPECT_EQ(len, 6);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), Sequence(10));
        EXPECT_TRUE(link.IsConnected());

        // The rest arrives later and is read on the same connection.
        Write(fd, {0xAB, 0xCD});
        len = 2;
        EXPECT_EQ(link.Receive(got.data(), len), 0);
        EXPECT_EQ(got[0], 0xAB);
        EXPECT_EQ(got[1], 0xCD);
    }
}

// A peer that has closed or reset its end sends nothing more: the read fails at once as a
// reset connection, without connecting again (a reply could never come over a new connection),
// and the next send reconnects. The receive time-out is the real one, so only a read that sees
// the connection go ends before it.
TEST(EthernetInterface, ConnectionTheInstrumentDropsFailsTheReadAtOnceAndTheNextSendReconnects)
{
    struct Case {
        const char* name;
        bool reset;       // an RST instead of an orderly close
        bool beforeRead;  // gone before the read starts, else while it waits
    };
    const Case cases[] = {
        {"closed mid reply", false, false},
        {"reset mid reply", true, false},
        {"closed before the read", false, true},
        {"reset before the read", true, true},
    };
    const EthernetInterface::Timeouts real{.connect = kFast.connect};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer;
        EthernetInterface link("127.0.0.1", peer.Port(), real);
        const int first = peer.Accept();
        ASSERT_GE(first, 0);
        auto drop = [&] {
            Write(first, Sequence(5));
            EXPECT_TRUE(Delivered(first));
            if (c.reset) {
                peer.Reset(first);
            } else {
                shutdown(first, SHUT_WR);
                EXPECT_TRUE(Delivered(first));
            }
        };
        std::thread instrument;
        if (c.beforeRead) {
            drop();
        } else {
            // The instrument goes once the read waits for the reply's bytes.
            instrument = std::thread([&, reader = gettid()] {
                EXPECT_TRUE(test_support::PollUntil(
                    [&] { return test_support::BlockedInSystemCall(reader, {SYS_poll, SYS_ppoll}); }));
                drop();
            });
        }
        Bytes got(16, 0);
        int len = 16;
        const auto start = Clock::now();
        EXPECT_EQ(link.Receive(got.data(), len), WSAECONNRESET);
        EXPECT_LT(MillisecondsSince(start), 10000);
        if (instrument.joinable())
            instrument.join();
        EXPECT_FALSE(link.IsConnected());
        len = 4;
        EXPECT_EQ(link.Receive(got.data(), len), WSAENOTCONN) << "a read never connects";

        const Bytes request = Sequence(16);
        len = 16;
        EXPECT_EQ(link.Send(request.data(), len), 0);
        const int second = peer.Accept();
        ASSERT_GE(second, 0) << "the send reconnects";
        EXPECT_EQ(Read(second, 16), request);
        EXPECT_TRUE(link.IsConnected());
    }
}

// Bytes that arrived before the peer closed are read; only a read that needs more fails.
TEST(EthernetInterface, ReplyCompleteBeforeThePeerClosedIsRead)
{
    Peer peer;
    EthernetInterface link("127.0.0.1", peer.Port(), kFast);
    const int fd = peer.Accept();
    Write(fd, Sequence(12));
    shutdown(fd, SHUT_WR);
    ASSERT_TRUE(Delivered(fd));
    Bytes got(12, 0);
    int len = 12;
    EXPECT_EQ(link.Receive(got.data(), len), 0);
    EXPECT_EQ(got, Sequence(12));
}

// A reply's header and body arrive in one segment, often with more behind them; each read takes
// just what it asks for, in order, whether the bytes were read ahead or are read now, and a
// look at the connection loses none of them.
TEST(EthernetInterface, ReadsInOrderWhatOneSegmentBringsForSeveralReads)
{
    struct Case {
        const char* name;
        std::vector<int> reads; // sizes asked for one after the other
    };
    const Case cases[] = {
        {"header and short body", {16, 14}},
        {"two replies", {16, 24, 16, 2}},
        {"header and sweep body", {16, 60014}},
        {"sweep body then header", {60014, 16, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer;
        EthernetInterface link("127.0.0.1", peer.Port(), kFast);
        const int fd = peer.Accept();
        int total = 0;
        for (int n : c.reads)
            total += n;
        const Bytes sent = Sequence(total);
        Write(fd, sent);
        ASSERT_TRUE(Delivered(fd));
        Bytes got(sent.size(), 0);
        int at = 0;
        for (int n : c.reads) {
            EXPECT_TRUE(link.IsConnected());
            int len = n;
            EXPECT_EQ(link.ReceiveQuick(got.data() + at, len), 0);
            EXPECT_EQ(len, 0);
            at += n;
        }
        EXPECT_EQ(got, sent);
        int len = 1;
        EXPECT_EQ(link.ReceiveQuick(got.data(), len), ERR_RECEIVE_TIMEOUT) << "nothing more came";
    }
}

// Bytes of a reply that was given up go with its connection: the reply read on the next one
// is that connection's own.
TEST(EthernetInterface, BytesLeftOfAClosedConnectionAreNeverReadOnTheNext)
{
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "reconnect" : "close");
        Peer peer;
        EthernetInterface link("127.0.0.1", peer.Port(), kFast);
        const int first = peer.Accept();
        Write(first, Bytes(40, 0xEE));
        ASSERT_TRUE(Delivered(first));
        Bytes got(16, 0);
        int len = 16;
        ASSERT_EQ(link.Receive(got.data(), len), 0);
        if (reconnect) {
            ASSERT_EQ(link.Reconnect(), 0);
        } else {
            ASSERT_EQ(link.Close(), 0);
            const Bytes request = Sequence(4);
            len = 4;
            ASSERT_EQ(link.Send(request.data(), len), 0);
        }
        const int second = peer.Accept();
        ASSERT_GE(second, 0);
        Write(second, Sequence(16));
        len = 16;
        EXPECT_EQ(link.Receive(got.data(), len), 0);
        EXPECT_EQ(got, Sequence(16));
    }
}

TEST(EthernetInterface, SendTimeOutWhenThePeerReadsNothing)
{
    Peer peer;
    EthernetInterface link("127.0.0.1", peer.Port(), kFast);
    const int fd = peer.Accept();
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const Bytes big(64 << 20, 0x5A);
    int len = static_cast<int>(big.size());
    const auto start = Clock::now();
    EXPECT_EQ(link.Send(big.data(), len), ERR_SEND_TIMEOUT);
    EXPECT_GE(MillisecondsSince(start), kFast.send);
    EXPECT_GT(len, 0);
    EXPECT_LT(len, static_cast<int>(big.size()));
    EXPECT_TRUE(link.IsConnected());
}

// A refused connect says so, in the constructor and in the reconnect a send makes.
TEST(EthernetInterface, RefusedConnectLeavesAnUnconnectedObject)
{
    int port = 0;
    {
        Peer gone;
        port = gone.Port();
    }
    EthernetInterface link("127.0.0.1", port, kFast);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.LastError(), WSAECONNREFUSED);

    // A send tries to connect first and reports why it could not; a read never connects and
    // finds the connection gone.
    Bytes b(4, 0);
    int len = 4;
    EXPECT_EQ(link.Send(b.data(), len), WSAECONNREFUSED);
    EXPECT_EQ(link.LastError(), WSAECONNREFUSED);
    EXPECT_EQ(link.Receive(b.data(), len), WSAECONNRESET);
    EXPECT_EQ(link.Receive(b.data(), len), WSAENOTCONN);
    EXPECT_EQ(link.Close(), 0);
    EXPECT_EQ(link.Close(), 0);
}

// A connect that never finishes gives up after the connect limit as timed out, in the
// constructor and in Reconnect.
TEST(EthernetInterface, ConnectThatNeverFinishesGivesUpAfterTheConnectLimit)
{
    // A listener whose queue is full drops new connection requests unanswered.
    Peer busy(0);
    EthernetInterface first("127.0.0.1", busy.Port(), kFast);
    ASSERT_TRUE(first.IsConnected());

    const auto start = Clock::now();
    EthernetInterface second("127.0.0.1", busy.Port(), kFast);
    EXPECT_GE(MillisecondsSince(start), kFast.connect);
    EXPECT_FALSE(second.IsConnected());
    EXPECT_EQ(second.LastError(), WSAETIMEDOUT);

    // After a reconnect that could not finish, a transfer fails at once instead of waiting.
    EXPECT_EQ(first.Reconnect(), WSAETIMEDOUT);
    EXPECT_EQ(first.LastError(), WSAETIMEDOUT);
    Bytes b(4, 0);
    int len = 4;
    const auto transfer = Clock::now();
    EXPECT_EQ(first.Receive(b.data(), len), WSAENOTCONN);
    EXPECT_LT(MillisecondsSince(transfer), kFast.receive);
    EXPECT_FALSE(first.IsConnected());
}

TEST(EthernetInterface, ReconnectOpensAFreshConnection)
{
    Peer peer;
    EthernetInterface link("127.0.0.1", peer.Port(), kFast);
    const int first = peer.Accept();
    ASSERT_GE(first, 0);
    EXPECT_EQ(link.Reconnect(), 0);
    const int second = peer.Accept();
    ASSERT_GE(second, 0);
    EXPECT_EQ(Read(first, 1).size(), 0u); // the old connection was closed

    const Bytes request = Sequence(8);
    int len = 8;
    EXPECT_EQ(link.Send(request.data(), len), 0);
    EXPECT_EQ(Read(second, 8), request);

    EXPECT_EQ(link.Close(), 0);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.Close(), 0);
}
