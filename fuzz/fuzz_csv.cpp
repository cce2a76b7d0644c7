// The data builder's reader of the dataset's CSV: records and the entries made of them.
#include "tools/ecdict.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype records = 0;
    kzw::tools::readCsv(bytes, [&records](const std::vector<QByteArrayView>& fields) {
        ++records;
        kzw::tools::EcdictEntry entry;
        (void)kzw::tools::entryFromRecord(fields, entry);
    });
    if (records > qsizetype(size) + 1)
        __builtin_trap();
    return 0;
}
