#include "client/QtClientSocket.h"

#include "client/ClientUnit.h"
#include "platform/winsock_errors.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include <utility>

#include <sys/ioctl.h>

namespace client {

QtClientSocket::QtClientSocket(QObject* parent) : QObject(parent)
{
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        socket_.abort();
        ConnectFailed(WSAETIMEDOUT);
    });
    readTimer_.setSingleShot(true);
    connect(&readTimer_, &QTimer::timeout, this, [this] {
        if (unit_)
            unit_->csClientRead();
    });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        connectTimer_.stop();
        reopening_ = false;
        // A request leaves in several writes (header, identifier, data): none may wait for an ACK.
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (unit_)
            unit_->csClientConnect(true);
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (unit_)
            unit_->csClientDisconnect(true);
    });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (unit_)
            unit_->csClientRead();
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, &QtClientSocket::OnError);
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { terminating_ = true; });
}

QtClientSocket::~QtClientSocket()
{
    Detach();
}

void QtClientSocket::Detach()
{
    terminating_ = true;
    unit_ = nullptr;
    connectTimer_.stop();
    readTimer_.stop();
    socket_.abort();
}

int QtClientSocket::WinSockError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return WSAECONNREFUSED;
    case QAbstractSocket::HostNotFoundError: return WSAHOST_NOT_FOUND;
    case QAbstractSocket::SocketTimeoutError: return WSAETIMEDOUT;
    case QAbstractSocket::RemoteHostClosedError: return WSAECONNRESET;
    case QAbstractSocket::SocketAccessError: return WSAEACCES;
    case QAbstractSocket::SocketResourceError: return WSAENOBUFS;
    case QAbstractSocket::NetworkError: return WSAENETUNREACH;
    case QAbstractSocket::AddressInUseError: return WSAEADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError: return WSAEADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError: return WSAEOPNOTSUPP;
    default: return WSAECONNABORTED;
    }
}

void QtClientSocket::OnError(QAbstractSocket::SocketError error)
{
    // A wait's waitForReadyRead that ran out; connecting has its own time limit.
    if (error == QAbstractSocket::SocketTimeoutError)
        return;
    connectTimer_.stop();
    // The instrument closing the connection is its disconnect event, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError || !unit_)
        return;
    ConnectFailed(WinSockError(error));
}

void QtClientSocket::ConnectFailed(int error)
{
    if (!unit_)
        return;
    unit_->csClientError(error);
    if (std::exchange(reopening_, false))
        unit_->csClientDisconnect(true);
}

void QtClientSocket::Open(const std::string& address, const std::string& host, int port)
{
    address_ = QString::fromStdString(address.empty() ? host : address);
    port_ = static_cast<quint16>(port);
    socket_.abort();
    connectTimer_.start(connectMs_);
    socket_.connectToHost(address_, port_);
}

// The old connection goes without its disconnect event: the window stays connected meanwhile.
void QtClientSocket::Reopen(int connectMs)
{
    {
        const QSignalBlocker quiet(socket_);
        socket_.abort();
    }
    reopening_ = true;
    connectTimer_.start(connectMs);
    socket_.connectToHost(address_, port_);
}

void QtClientSocket::ReadAfter(int ms)
{
    readTimer_.start(ms);
}

// Closing while a new connection opens after an answer failed ends the connected state.
void QtClientSocket::Close()
{
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        socket_.disconnectFromHost();
        return;
    }
    socket_.abort();
    connectTimer_.stop();
    if (std::exchange(reopening_, false) && unit_)
        unit_->csClientDisconnect(true);
}

bool QtClientSocket::IsConnected() const
{
    return socket_.state() == QAbstractSocket::ConnectedState;
}

// An answer the system holds counts as received although the window's thread, busy, has not
// heard of it yet: a slow event loop never makes an answer that came in time a late one.
std::size_t QtClientSocket::BytesAvailable()
{
    if (socket_.bytesAvailable() == 0 && IsConnected())
        TakeIn();
    return static_cast<std::size_t>(socket_.bytesAvailable());
}

// Reads what the system holds without any socket event running inside the exchange's reading or
// time checks; the read event it would have run comes at the window's next events. Only bytes are
// taken in: a close the system holds is heard of by the socket's own event, in the stream's order.
void QtClientSocket::TakeIn()
{
    int held = 0;
    if (ioctl(static_cast<int>(socket_.socketDescriptor()), FIONREAD, &held) != 0 || held <= 0)
        return;
    {
        const QSignalBlocker quiet(socket_);
        socket_.waitForReadyRead(0);
    }
    QMetaObject::invokeMethod(this, [this] {
        if (unit_)
            unit_->csClientRead();
    }, Qt::QueuedConnection);
}

std::size_t QtClientSocket::Receive(std::span<std::uint8_t> into)
{
    const qint64 n = socket_.read(reinterpret_cast<char*>(into.data()), static_cast<qint64>(into.size()));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void QtClientSocket::Send(std::span<const std::uint8_t> bytes)
{
    socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    socket_.flush();
}

std::string QtClientSocket::LocalAddress() const
{
    bool ipv4 = false;
    const quint32 address = socket_.localAddress().toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(address).toString().toStdString() : std::string();
}

void QtClientSocket::Pump(int ms)
{
    if (socket_.state() == QAbstractSocket::ConnectedState)
        socket_.waitForReadyRead(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtClientSocket::Terminating() const
{
    return terminating_ || QCoreApplication::closingDown();
}

} // namespace client
