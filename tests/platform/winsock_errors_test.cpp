/*
 * Checks that errno values and resolver failures turn into WinSock error numbers, with one
 * fallback for errno values without a counterpart, zero included.
 */
#include "platform/winsock_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

TEST(WinSockErrors, ErrnoValuesBecomeWinSockNumbers)
{
    struct Case {
        int errnoValue;
        int winSock;
    };
    // Several errno values may share a number: ECONNRESET and EPIPE both give 10054.
    const Case cases[] = {
        {ECONNRESET, 10054}, {EPIPE, 10054},        {ECONNABORTED, 10053}, {ECONNREFUSED, 10061},
        {ETIMEDOUT, 10060},  {EHOSTUNREACH, 10065}, {ENOTCONN, 10057},     {EBADF, 10038},
        {ENOTSOCK, 10038},   {EAGAIN, 10035},       {EINPROGRESS, 10035},  {ENETUNREACH, 10051},
        {EADDRINUSE, 10048}, {EMFILE, 10024},       {ESHUTDOWN, 10058},    {EINVAL, 10022},
        {0, WSASYSCALLFAILURE}, {ENOENT, WSASYSCALLFAILURE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WinSockErrorFromErrno(c.errnoValue), c.winSock) << c.errnoValue;
    // LastWinSockError takes no argument and works from errno, so nothing that could change errno
    // may come between.
    errno = ECONNREFUSED;
    EXPECT_EQ(platform::LastWinSockError(), 10061);
}

TEST(WinSockErrors, ResolverFailuresBecomeHostErrors)
{
    EXPECT_EQ(platform::WinSockErrorFromResolver(EAI_NONAME), 11001);
    EXPECT_EQ(platform::WinSockErrorFromResolver(EAI_AGAIN), 11002);
    EXPECT_EQ(platform::WinSockErrorFromResolver(EAI_FAIL), 11003);
    // EAI_SYSTEM means the cause is in errno, so EMFILE gives 10024 here as in the table above.
    errno = EMFILE;
    EXPECT_EQ(platform::WinSockErrorFromResolver(EAI_SYSTEM), 10024);
}
