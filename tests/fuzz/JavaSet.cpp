// Export settings of a web template (.set).

#include "FuzzSupport.h"

#include "export/JavaAppProps.h"

// Reads the input as settings, writes them out and reads that result again, so the writer too
// meets whatever values the reader accepted.
QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qlx::fuzz::Bytes(data, size);
    qlx::fuzz::Refusing([&] {
        qlx::TJavaAppProps props;
        qlx::ReadJavaSetFile(bytes, props);
        qlx::TJavaAppProps again;
        qlx::ReadJavaSetFile(qlx::JavaSetFileBytes(props), again);
    });
    return 0;
}
