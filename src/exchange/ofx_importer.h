#pragma once
// OFX and QFX statement files: the statement goes into the target account
// the same way as an online download, through a temporary institution.
#include <string>
#include <string_view>
#include <vector>

#include "exchange/importer_exporter.h"
#include "exchange/ofx_client.h"

namespace tallowmere::exchange {

// Whether the file is one for COFXImporter: extension "ofx" or "qfx", in any
// case.
bool IsOfxFilePath(std::string_view path);

// "%s": the file; "%d": how many more statements; "%s": their ACCTIDs.
inline constexpr int kStringImportMoreStatements = 3104;
// "%s": the file; "%s": the ACCTID.
inline constexpr int kStringImportInvestmentStatement = 3115;
// "%s": the file; "%d": how many; "%s": their ACCTIDs.
inline constexpr int kStringImportInvestmentStatements = 3116;
// "%s": the file; "%d": the line.
inline constexpr int kStringImportOfxStopped = 3117;
// "%s": the file; "%d": the line; "%s": the tag found there.
inline constexpr int kStringImportOfxStoppedAt = 3118;
// "%s": the file.
inline constexpr int kStringImportNoStatement = 3119;

// Import's result when the file gave no statement (apart from the QIF and
// CSV format errors).
inline constexpr int kOfxStatementRefused = -10;

class COFXImporter : public CImporter {
  public:
    // The file's first bank or credit-card statement into the target
    // account; the file's other statements are named (how many and their
    // account numbers), and so are its investment statements, which are not
    // imported. 0 when the statement was imported; the Windows error when
    // the file cannot be read; kOfxStatementRefused when the file holds no
    // statement that can be imported, which is said (the line where reading
    // stopped, an investment statement, a fault of the statement); nothing
    // of it was added then. kInvalidHandle without a target account; all
    // but 0 are reported. GetImportedCount: the transactions added, not
    // those already there.
    int Import(const std::string& path) override;

  private:
    void ReportRefused(const OfxStatementFileFacts& facts) const;
    void ReportInvestments(const std::vector<std::string>& accounts) const;
};

}  // namespace tallowmere::exchange
