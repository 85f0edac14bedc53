// What a later start sends over the one-program-per-folder socket: any bytes, in any pieces.
#include "FuzzSupport.h"

#include "platform/core/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using platform::PeerRequest;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const PeerRequest whole = platform::peerRequestIn(bytes);
    // Only the exact line asks to come forward, and nothing longer than a short line waits.
    if (whole == PeerRequest::ComeForward)
        FUZZ_CHECK(bytes.startsWith("come-forward\n"));
    if (whole == PeerRequest::Incomplete)
        FUZZ_CHECK(!bytes.contains('\n') && bytes.size() < 256);

    // Read as it arrives, a piece at a time: the first answer that is not Incomplete stands.
    PeerRequest first = PeerRequest::Incomplete;
    for (qsizetype end = 0; end <= bytes.size() && first == PeerRequest::Incomplete; ++end)
        first = platform::peerRequestIn(bytes.left(end));
    FUZZ_CHECK(first == whole);
    return 0;
}
