// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a message on the launch socket: at most one request is read, and a
// request that is read writes back as the same request.
#include "app/LaunchRequest.h"

#include <cstdio>
#include <cstdlib>

namespace launch_request_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto request = LaunchRequest::parse(bytes);
    if (!request)
        return 0;
    if (bytes.size() > LaunchRequest::maxMessage || bytes.count('\n') != 1 ||
        LaunchRequest::parse(request->message()) != request) {
        fprintf(stderr, "a read request does not hold\n");
        abort();
    }
    return 0;
}

} // namespace launch_request_fuzz
