// The stored-form stream: any bytes are refused or read; what is read writes back and reads
// again the same.
#include "FuzzSupport.h"

#include "platform/core/Errors.h"
#include "platform/core/StoredForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::StoredObject root;
    try {
        root = platform::readStoredForm(fuzz::bytesOf(data, size));
    } catch (const platform::StreamReadError&) {
        return 0;
    }
    const QByteArray written = platform::writeStoredForm(root);
    const platform::StoredObject again = platform::readStoredForm(written);
    FUZZ_CHECK(again == root);
    FUZZ_CHECK(platform::writeStoredForm(again) == written);
    return 0;
}
