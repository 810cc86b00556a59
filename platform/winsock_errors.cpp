/*
 * Translates socket and resolver failures into WinSock numbers. Errno values go through a table
 * searched from the top, resolver results through a switch, and the two meet at EAI_SYSTEM, whose
 * real cause is in errno. A value without an entry still gives an error number, so a failure never
 * turns into 0.
 */
#include "platform/winsock_errors.h"

#include <cerrno>
#include <netdb.h>

namespace platform {

namespace {

struct ErrnoMapping {
    int errnoValue;
    int winSockError;
};

// Several errno values may share one number: EPIPE reads as a reset connection, like ECONNRESET.
// EINPROGRESS becomes WSAEWOULDBLOCK because that is what WinSock reports for a non-blocking
// connect still under way.
constexpr ErrnoMapping kErrnoTable[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {ENOTSOCK, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, WSAEWOULDBLOCK},
#endif
    {EINPROGRESS, WSAEWOULDBLOCK},
    {EALREADY, WSAEALREADY},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

} // namespace

int WinSockErrorFromErrno(int error)
{
    for (const auto& m : kErrnoTable)
        if (m.errnoValue == error)
            return m.winSockError;
    // Also the answer for 0, which has no row.
    return WSASYSCALLFAILURE;
}

int LastWinSockError()
{
    // Call it straight after the failing call, since any library call in between may change errno.
    return WinSockErrorFromErrno(errno);
}

int WinSockErrorFromResolver(int eaiError)
{
    switch (eaiError) {
    case EAI_NONAME:
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
#endif
    case EAI_MEMORY:
        return WSAENOBUFS;
    case EAI_SYSTEM:
        // Relies on errno being untouched since getaddrinfo returned.
        return LastWinSockError();
    default:
        return WSANO_RECOVERY;
    }
}

} // namespace platform
