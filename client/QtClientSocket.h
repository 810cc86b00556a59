#pragma once
// The service tool's connection over QTcpSocket: socket events go to the window's logic as its
// connect, disconnect, error and read handlers; errors carry their WinSock numbers; a connect
// that is not done within 20 s (a new one after a failed answer: the time the exchange gives it)
// fails as timed out. A wait for an answer reads the socket directly, so answers are taken in
// also while a handler (or a message box) runs; what the system holds counts as received, also
// before the socket's read event has come. A single-shot timer runs the read handler at the
// moment the exchange asks for.
#include "client/ClientSocket.h"

#include <QTcpSocket>
#include <QTimer>

namespace client {

class ClientUnit;

class QtClientSocket : public QObject, public IClientSocket {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 20000;

    explicit QtClientSocket(QObject* parent = nullptr);
    ~QtClientSocket() override;

    // The window that hears of the socket's events (not owned).
    void Attach(ClientUnit* unit) { unit_ = unit; }
    // Closes without telling the window (the window is going away).
    void Detach();

    void Open(const std::string& address, const std::string& host, int port) override;
    void Close() override;
    void Reopen(int connectMs) override;
    void ReadAfter(int ms) override;
    bool IsConnected() const override;
    std::size_t BytesAvailable() override;
    std::size_t Receive(std::span<std::uint8_t> into) override;
    void Send(std::span<const std::uint8_t> bytes) override;
    std::string LocalAddress() const override;
    void Pump(int ms) override;
    bool Terminating() const override;

    // How long the user's connect may take (kConnectTimeoutMs unless a test shortens it).
    void SetConnectMs(int ms) { connectMs_ = ms; }

    // The WinSock number of a socket error.
    static int WinSockError(QAbstractSocket::SocketError error);

private:
    void OnError(QAbstractSocket::SocketError error);
    // Takes into the socket's buffer what the system already holds for the connection.
    void TakeIn();
    // A connect failed with `error`: a new connection opened after an answer failed ends the
    // connected state too.
    void ConnectFailed(int error);

    QTcpSocket socket_;
    QTimer connectTimer_;
    QTimer readTimer_;
    ClientUnit* unit_ = nullptr;
    bool terminating_ = false;
    bool reopening_ = false;
    QString address_;
    quint16 port_ = 0;
    int connectMs_ = kConnectTimeoutMs;
};

} // namespace client
