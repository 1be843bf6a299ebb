#pragma once
// What an import passed over without a fault of the file, said in one
// message when the import ends: records of kinds that this program does not
// import, and records that were transfers in the books already.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::exchange {

// The message and the kinds it lists (res/strings.txt).
// "%s": the file; "%s": the kinds, each a text below.
inline constexpr int kStringImportSkipped = 3107;
// "%d": how many.
inline constexpr int kStringSkippedInvestments = 3108;
inline constexpr int kStringSkippedMemorized = 3109;
inline constexpr int kStringSkippedPrices = 3120;
inline constexpr int kStringSkippedSecurities = 3121;
// "%s": the header the records stood under; "%d": how many.
inline constexpr int kStringSkippedOther = 3122;
// "%s": the file; "%d": how many.
inline constexpr int kStringImportKnownTransfers = 3110;
// "%s": the file; "%d": the transfers; "%s": the kinds skipped.
inline constexpr int kStringImportKnownAndSkipped = 3111;

class ImportNotes {
  public:
    // count records of the kind that the text names (one of the texts
    // above; detail fills its "%s"). Kinds add up in the order first met.
    void AddSkipped(int stringId, std::string_view detail, std::size_t count);
    std::size_t SkippedCount() const;
    // Records that matched a transfer already in the books.
    void SetKnownTransfers(std::size_t count) { knownTransfers_ = count; }
    void Clear() {
        skipped_.clear();
        knownTransfers_ = 0;
    }
    // One message for the file when anything was skipped or matched.
    void Report(const std::string& fileName) const;

  private:
    struct Kind {
        int stringId = 0;
        std::string detail;
        std::size_t count = 0;
    };
    std::vector<Kind> skipped_;
    std::size_t knownTransfers_ = 0;
};

}  // namespace tallowmere::exchange
