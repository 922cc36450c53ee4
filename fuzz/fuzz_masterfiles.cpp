// The master files as they come from disk: the record parser and the three
// loaders, with the writers as the way back.
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "fuzzsupport.h"
#include "masters/files/masterfiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::vector<std::string>> records;
    try {
        records = ParseRecords(bytes);
    } catch (const EInOutError&) {
        return 0;
    }
    for (const auto& fields : records) {
        for (const std::string& f : fields)
            KELBRIN_FUZZ_CHECK(IsWritableField(f));
    }

    // Every loader reads the same records from the file.
    fuzz::putFile(CustomerMasterPath(), bytes);
    const auto customers = LoadCustomerMaster(CustomerMasterPath());
    KELBRIN_FUZZ_CHECK(customers.size() == records.size());
    fuzz::putFile(CompanyMasterPath(), bytes);
    const CompanyMaster company = LoadCompanyMaster(CompanyMasterPath());
    fuzz::putFile(GroupTablePath(), bytes);
    const GroupTable groups = LoadGroupTable(GroupTablePath());

    // Written back, each reads the same again, and writes the same bytes.
    SaveCustomerMaster(CustomerMasterPath(), customers);
    const std::string customerBytes = ReadWholeFile(CustomerMasterPath());
    const auto customersBack = LoadCustomerMaster(CustomerMasterPath());
    KELBRIN_FUZZ_CHECK(customersBack.size() == customers.size());
    for (std::size_t i = 0; i < customers.size(); ++i) {
        KELBRIN_FUZZ_CHECK(customersBack[i].DataNo == "#" + std::to_string(i + 1));
        for (int f = 1; f < CustomerRecord::kFieldCount; ++f)
            KELBRIN_FUZZ_CHECK(customersBack[i].Field(f) == customers[i].Field(f));
    }
    KELBRIN_FUZZ_CHECK(CustomerMasterBytes(customersBack) == customerBytes);

    SaveCompanyMaster(CompanyMasterPath(), company);
    KELBRIN_FUZZ_CHECK(LoadCompanyMaster(CompanyMasterPath()) == company);
    KELBRIN_FUZZ_CHECK(ReadWholeFile(CompanyMasterPath()) == CompanyMasterBytes(company));

    SaveGroupTable(GroupTablePath(), groups);
    KELBRIN_FUZZ_CHECK(LoadGroupTable(GroupTablePath()) == groups);

    // A file written by the program parses to what was written.
    const std::string companyBytes = CompanyMasterBytes(company);
    const auto parsed = ParseRecords(companyBytes);
    KELBRIN_FUZZ_CHECK(parsed.size() == static_cast<std::size_t>(kCompanySlotCount));
    for (int i = 0; i < kCompanySlotCount; ++i)
        KELBRIN_FUZZ_CHECK(parsed[i] == company[i].ToFields());
    return 0;
}
