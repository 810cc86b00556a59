#include "emulator/EmulatorServer.h"

#include "emulator/QtMeasuringClock.h"
#include "emulator/RequestBuffer.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

namespace emu {

class EmulatorServer::Connection : public ClientLink {
public:
    explicit Connection(QTcpSocket* socket) : socket(socket) {}

    bool IsOpen() const override
    {
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    }

    void Send(std::span<const std::uint8_t> bytes) override
    {
        if (IsOpen())
            socket->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }

    QPointer<QTcpSocket> socket;
    RequestBuffer buffer;
    bool serving = false; // a request of this connection is being served
    bool dropped = false;  // the peer left while a request was being served
};

EmulatorServer::EmulatorServer(const EmulatorTables& tables, EmulatorOptions options,
                               QObject* parent)
    : QObject(parent)
{
    MeasuringClock* clock = options.clock;
    if (!clock) {
        ownClock_ = std::make_unique<QtMeasuringClock>();
        clock = ownClock_.get();
    }
    device_ = std::make_unique<device_emulator>(options.syncAllowed, tables, *clock,
                                                std::move(options.random));
    connect(&server_, &QTcpServer::newConnection, this, &EmulatorServer::Accept);
}

EmulatorServer::~EmulatorServer()
{
    server_.close();
    for (const auto& client : clients_) {
        if (client->socket) {
            client->socket->disconnect(this);
            delete client->socket;
        }
    }
}

bool EmulatorServer::Listen(const QHostAddress& address, std::uint16_t port, QString* error)
{
    if (server_.listen(address, port))
        return true;
    if (error)
        *error = server_.errorString();
    return false;
}

void EmulatorServer::SetModel18(bool model18)
{
    device_->Instrument().SetUpperFrequency(model18);
}

void EmulatorServer::ReleaseSyncAnswer()
{
    device_->ReleaseSyncAnswer();
}

void EmulatorServer::DisconnectAll()
{
    const auto clients = clients_;
    for (const auto& client : clients) {
        if (client->socket)
            client->socket->disconnectFromHost();
    }
}

qint64 EmulatorServer::UnsentBytes() const
{
    qint64 unsent = 0;
    for (const auto& client : clients_)
        if (client->socket)
            unsent += client->socket->bytesToWrite();
    return unsent;
}

// Answers go out without delay: a long one would otherwise wait for the client's acknowledgement.
// A connection's requests are read in portions of kReadLimit, so that a client that sends
// without reading meets the flow control of TCP.
void EmulatorServer::Accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setReadBufferSize(kReadLimit);
        auto connection = std::make_shared<Connection>(socket);
        clients_.push_back(connection);
        const auto serve = [this, weak = std::weak_ptr<Connection>(connection)] {
            if (const auto connection = weak.lock())
                Serve(connection);
        };
        connect(socket, &QTcpSocket::readyRead, this, serve);
        connect(socket, &QTcpSocket::bytesWritten, this, serve);
        connect(socket, &QTcpSocket::disconnected, this,
                [this, raw = connection.get()] { Drop(raw); });
        emit ClientConnected(true);
        if (socket->bytesAvailable() > 0)
            Serve(connection);
    }
}

// Reads what arrived and serves every whole request, in order. A request of this connection that
// arrives while one of its requests is being served (the measuring time runs the event loop) is
// served after it, so that the answers keep the order of the requests; the socket does not signal
// again for those bytes, so they are read here after each request. While more than kUnsentLimit
// bytes of answers wait for a client that does not read them, its requests wait: serving goes on
// when the answers have gone out (bytesWritten).
void EmulatorServer::Serve(const std::shared_ptr<Connection>& connection)
{
    if (connection->serving)
        return;
    connection->serving = true;
    QTcpSocket* socket = nullptr;
    while (!connection->dropped && (socket = connection->socket) &&
           socket->bytesToWrite() <= kUnsentLimit) {
        const QByteArray bytes = socket->readAll();
        connection->buffer.Append(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), size_t(bytes.size())});
        auto request = connection->buffer.Next();
        if (!request) {
            if (connection->buffer.Overlong())
                socket->abort();
            break;
        }
        bool syncMode = false;
        device_->ProcessRequest(*request, connection, syncMode, errorInjection_.Take());
        emit SyncModeShown(syncMode);
    }
    connection->serving = false;
    if (connection->dropped && connection->socket)
        connection->socket->deleteLater();
}

void EmulatorServer::Drop(Connection* connection)
{
    emit SyncModeShown(false);
    device_->ResetSync();
    const auto found = std::find_if(clients_.begin(), clients_.end(),
                                    [connection](const auto& c) { return c.get() == connection; });
    if (found == clients_.end())
        return;
    // A peer that leaves during its own sweep is seen inside the measuring time's event loop,
    // while its socket is still delivering the signal that started the sweep: the socket is
    // released only after that request has been served.
    if (connection->serving)
        connection->dropped = true;
    else if (connection->socket)
        connection->socket->deleteLater();
    clients_.erase(found);
    emit ClientConnected(false);
}

} // namespace emu
