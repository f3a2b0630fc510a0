// Files and paths: the same expectations hold for our layer and for Windows.
#include <windows.h>
#include <aclapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "test_paths.h"

namespace {

using ::testing::AnyOf;
using ::testing::UnorderedElementsAreArray;

// gtest builds a fresh fixture, and so a fresh TestFolder, for each test. Put and Content reach
// files through the host path with standard streams rather than the Windows calls under test. Open
// wraps CreateFileW with defaults of shared reading, an existing file and normal attributes.
class Files : public ::testing::Test {
 protected:
  std::wstring Path(const std::wstring& leaf) const { return folder_ / leaf; }

  void Put(const std::wstring& leaf, const std::string& content) const {
    std::ofstream(platform::HostPath(Path(leaf)), std::ios::binary) << content;
  }

  std::string Content(const std::wstring& leaf) const {
    std::ifstream in(platform::HostPath(Path(leaf)), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  HANDLE Open(const std::wstring& leaf, DWORD access, DWORD share = FILE_SHARE_READ, DWORD disposition = OPEN_EXISTING,
              DWORD flags = FILE_ATTRIBUTE_NORMAL) const {
    return CreateFileW(Path(leaf).c_str(), access, share, nullptr, disposition, flags, nullptr);
  }

  test::TestFolder folder_;
};

DWORD LastError() { return GetLastError(); }

// fileExists says whether the file holds "old" beforehand. opens says whether a handle must come
// back. lastError is expected even when the call succeeds. contentAfter is the text expected
// afterwards.
struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool fileExists;
  bool opens;
  DWORD lastError;
  const char* contentAfter;
};

class CreateDisposition : public Files, public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(CreateDisposition, OpensCreatesOrFailsAsWindows) {
  const auto& c = GetParam();
  if (c.fileExists) Put(L"target.txt", "old");
  // Seeded with 12345 so that every case, successes included, must set its own error. For example,
  // CREATE_ALWAYS on an existing file succeeds, reports ERROR_ALREADY_EXISTS and truncates "old"
  // to "".
  SetLastError(12345);
  HANDLE file = Open(L"target.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
  // Read before CloseHandle can change the last error.
  const DWORD error = LastError();
  EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
  EXPECT_EQ(error, c.lastError);
  if (file != INVALID_HANDLE_VALUE) {
    EXPECT_TRUE(CloseHandle(file));
  }
  // The file exists afterwards exactly when it existed before or the call made it.
  EXPECT_EQ(GetFileAttributesW(Path(L"target.txt").c_str()) != INVALID_FILE_ATTRIBUTES, c.fileExists || c.opens);
  if (c.fileExists || c.opens) {
    EXPECT_EQ(Content(L"target.txt"), c.contentAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, CreateDisposition,
    ::testing::Values(DispositionCase{"CreateNewFresh", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"CreateNewExisting", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
                      DispositionCase{"CreateAlwaysFresh", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"CreateAlwaysExisting", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
                      DispositionCase{"OpenExistingMissing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
                      DispositionCase{"OpenExistingExisting", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
                      DispositionCase{"OpenAlwaysFresh", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"OpenAlwaysExisting", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
                      DispositionCase{"TruncateMissing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
                      DispositionCase{"TruncateExisting", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Wildcards make a name invalid rather than missing. A missing parent folder reports path not
// found, as does an empty path.
TEST_F(Files, OpenFailuresGiveWindowsErrors) {
  struct Case {
    std::wstring path;
    DWORD error;
  } cases[] = {
      {Path(L"missing.txt"), ERROR_FILE_NOT_FOUND},
      {Path(L"no-folder\\missing.txt"), ERROR_PATH_NOT_FOUND},
      {Path(L"wild*.txt"), ERROR_INVALID_NAME},
      {Path(L"what?.txt"), ERROR_INVALID_NAME},
      {L"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateFileW(c.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    // Narrowing copies each unit into a char, which is enough for these ASCII paths.
    EXPECT_EQ(LastError(), c.error) << std::string(c.path.begin(), c.path.end());
  }
}

// A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS. Without that flag, the open is
// denied.
TEST_F(Files, FolderOpensOnlyWithBackupSemantics) {
  SetLastError(0);
  EXPECT_EQ(CreateFileW(folder_.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE folder = CreateFileW(folder_.Path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(folder));
}

// The name of what a handle opened, from the folder's own (which may lie
// behind links of its own).
TEST_F(Files, FinalPathNamesTheFileAsItIsNamedOnTheVolume) {
  const auto finalPath = [](HANDLE handle, DWORD flags) {
    // The first call, given no buffer, returns the size needed including the NUL. The second
    // returns the length without it, which is why length + 1 must equal the size.
    std::vector<wchar_t> path(GetFinalPathNameByHandleW(handle, nullptr, 0, flags));
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), flags);
    EXPECT_EQ(length + 1, path.size());
    return std::wstring(path.data(), length);
  };
  HANDLE folder = CreateFileW(folder_.Path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  const std::wstring folderPath = finalPath(folder, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(folder);
  ASSERT_TRUE(folderPath.starts_with(L"\\\\?\\")) << ::testing::PrintToString(folderPath);

  Put(L"final.txt", "x");
  // Reached through "sub\.." and in upper case, where sub need not exist because ".." cancels it.
  // The final name must still be the file as created, final.txt.
  HANDLE file = CreateFileW((folder_.Path() + L"\\sub\\..\\FINAL.TXT").c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::wstring expected = folderPath + L"\\final.txt";
  EXPECT_EQ(finalPath(file, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS), expected);
  EXPECT_EQ(finalPath(file, FILE_NAME_OPENED | VOLUME_NAME_DOS), expected);
  // Without the volume: from the root folder on, "\\?\\Z:" left out.
  EXPECT_EQ(finalPath(file, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE), expected.substr(6));
  wchar_t small[8] = {};
  // A buffer that is too small gets back the size needed, NUL included.
  EXPECT_EQ(GetFinalPathNameByHandleW(file, small, 8, VOLUME_NAME_DOS), expected.size() + 1);
  CloseHandle(file);
  SetLastError(0);
  EXPECT_EQ(GetFinalPathNameByHandleW(INVALID_HANDLE_VALUE, small, 8, VOLUME_NAME_DOS), 0u);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, ReadOnlyAttributeIsSetAtCreation) {
  HANDLE created = Open(L"locked.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The handle that created it may still write.
  EXPECT_TRUE(WriteFile(created, "abc", 3, &written, nullptr));
  CloseHandle(created);
  EXPECT_TRUE(GetFileAttributesW(Path(L"locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  HANDLE reader = Open(L"locked.txt", GENERIC_READ);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  // Gives the owner write permission on the host file back before the test ends.
  std::filesystem::permissions(platform::HostPath(Path(L"locked.txt")), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST_F(Files, ReadWriteSeekAndSize) {
  HANDLE file = Open(L"data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);

  // Preset to 77 so the check shows that GetFileSize writes 0 into the high part.
  DWORD high = 77;
  EXPECT_EQ(GetFileSize(file, &high), 10u);
  EXPECT_EQ(high, 0u);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 10);

  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(file, buf, 3, &done, nullptr));
  EXPECT_EQ(std::string(buf, done), "234");
  // Reading "234" from 2 left the pointer at 5, and one more gives 6.
  EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), 6u);
  // Ten bytes minus 2 gives 8, and the read below gets "89".
  EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
  ASSERT_TRUE(ReadFile(file, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(std::string(buf, done), "89");
  // At the end a read succeeds with nothing.
  ASSERT_TRUE(ReadFile(file, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(done, 0u);

  LARGE_INTEGER move{}, now{};
  move.QuadPart = -20;
  SetLastError(0);
  // From position 10, a move of -20 would land before the start, and the call refuses it.
  EXPECT_FALSE(SetFilePointerEx(file, move, &now, FILE_CURRENT));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  move.QuadPart = 4;
  ASSERT_TRUE(SetFilePointerEx(file, move, &now, FILE_BEGIN));
  EXPECT_EQ(now.QuadPart, 4);
  // Cuts the file at the pointer, 4, which leaves "0123".
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 4u);

  // A read at a given offset on a synchronous handle.
  OVERLAPPED at{};
  at.Offset = 1;
  // The offset in OVERLAPPED reads "12" from position 1, and on this synchronous handle the
  // pointer ends after the read, at 3.
  ASSERT_TRUE(ReadFile(file, buf, 2, &done, &at));
  EXPECT_EQ(std::string(buf, done), "12");
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 3u);
  at.Offset = 4;
  SetLastError(0);
  // Offset 4 is the end of the 4-byte file. A read at a given offset fails there with
  // ERROR_HANDLE_EOF, whereas the plain read above succeeded with 0 bytes.
  EXPECT_FALSE(ReadFile(file, buf, 2, &done, &at));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  at.Offset = 0;
  // Writes "AB" over "01" and leaves the pointer at 2, so the file reads "AB23".
  ASSERT_TRUE(WriteFile(file, "AB", 2, &done, &at));
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 2u);
  EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(Content(L"data.bin"), "AB23");
}

TEST_F(Files, HandleRefusesWhatItWasNotOpenedFor) {
  Put(L"data.txt", "abc");
  char buf[4];
  // Preset to 99 so the check shows that the refused write resets it to 0.
  DWORD done = 99;
  HANDLE reader = Open(L"data.txt", GENERIC_READ);
  SetLastError(0);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(done, 0u);
  CloseHandle(reader);
  HANDLE writer = Open(L"data.txt", GENERIC_WRITE);
  EXPECT_FALSE(ReadFile(writer, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(writer);
}

struct SharingCase {
  const char* name;
  DWORD firstAccess, firstShare, secondAccess, secondShare;
  bool secondOpens;
};

class Sharing : public Files, public ::testing::WithParamInterface<SharingCase> {};

// The second open must fit both ways: its access against the first open's share mode, and its
// share mode against the first open's access. For example, WriterNeedsSecondToShareWrite is
// refused because the first open writes while the second shares only reading. FILE_READ_ATTRIBUTES
// alone never conflicts.
TEST_P(Sharing, SecondOpenMeetsTheFirstOpensShareMode) {
  const auto& c = GetParam();
  Put(L"shared.txt", "x");
  HANDLE first = Open(L"shared.txt", c.firstAccess, c.firstShare);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  SetLastError(0);
  HANDLE second = Open(L"shared.txt", c.secondAccess, c.secondShare);
  EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
  if (second != INVALID_HANDLE_VALUE) {
    CloseHandle(second);
  } else {
    // Every refusal here must be a sharing violation.
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  CloseHandle(first);
}

constexpr DWORD kRead = GENERIC_READ, kWrite = GENERIC_WRITE, kShareRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
INSTANTIATE_TEST_SUITE_P(
    All, Sharing,
    ::testing::Values(SharingCase{"ExclusiveBlocksReaders", kRead, 0, kRead, kShareRW, false},
                      SharingCase{"ReadersShareWithReaders", kRead, FILE_SHARE_READ, kRead, FILE_SHARE_READ, true},
                      SharingCase{"ShareReadBlocksWriters", kRead, FILE_SHARE_READ, kWrite, kShareRW, false},
                      SharingCase{"WriterNeedsSecondToShareWrite", kWrite, kShareRW, kRead, FILE_SHARE_READ, false},
                      SharingCase{"WriterSharedBothWays", kWrite, kShareRW, kRead, kShareRW, true},
                      SharingCase{"AttributesOnlyNeverConflicts", kRead, 0, FILE_READ_ATTRIBUTES, kShareRW, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, DeletingAnOpenFileNeedsShareDelete) {
  Put(L"open.txt", "x");
  // The open shares reading but not deleting, so the delete fails until the handle is closed. A
  // second delete then finds nothing.
  HANDLE file = Open(L"open.txt", GENERIC_READ, FILE_SHARE_READ);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(Path(L"open.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(file);
  EXPECT_TRUE(DeleteFileW(Path(L"open.txt").c_str()));
  EXPECT_FALSE(DeleteFileW(Path(L"open.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, NamesMatchWithoutRegardToCaseAndEitherSlash) {
  Put(L"MixedCase.TXT", "content");
  // A forward slash and a lower-case spelling still reach the file written as MixedCase.TXT.
  const std::wstring other = folder_.Path() + L"/mixedcase.txt";
  HANDLE file = CreateFileW(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buf[16];
  DWORD done = 0;
  ASSERT_TRUE(ReadFile(file, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(std::string(buf, done), "content");
  CloseHandle(file);
  // Creating by another spelling reaches the same file.
  HANDLE again = Open(L"MIXEDCASE.txt", GENERIC_WRITE, 0, CREATE_NEW);
  EXPECT_EQ(again, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(Files, AttributesOfFilesFoldersAndMissingNames) {
  Put(L"plain.txt", "12345");
  ASSERT_TRUE(CreateDirectoryW(Path(L"sub").c_str(), nullptr));
  const DWORD file = GetFileAttributesW(Path(L"plain.txt").c_str());
  ASSERT_NE(file, INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(file & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(file & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(GetFileAttributesW(Path(L"sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // The ANSI entry point with the same path must agree.
  EXPECT_TRUE(GetFileAttributesA(test::Ansi(Path(L"sub")).c_str()) & FILE_ATTRIBUTE_DIRECTORY);

  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(Path(L"none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing parent folder reports path not found, not file not found.
  EXPECT_EQ(GetFileAttributesW(Path(L"none\\none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Path(L"plain.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, file);
  // A non-zero high part shows that a real write time was filled in.
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
}

}  // namespace

namespace {

TEST_F(Files, FoldersAreMadeAndRemovedWithWindowsErrors) {
  ASSERT_TRUE(CreateDirectoryW(Path(L"made").c_str(), nullptr));
  SetLastError(0);
  EXPECT_FALSE(CreateDirectoryW(Path(L"made").c_str(), nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A missing parent folder gives path not found.
  EXPECT_FALSE(CreateDirectoryW(Path(L"no\\such").c_str(), nullptr));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryA(test::Ansi(Path(L"made\\inner")).c_str(), nullptr));

  // A folder that still holds "inner" is refused as not empty.
  EXPECT_FALSE(RemoveDirectoryW(Path(L"made").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(RemoveDirectoryW(Path(L"made\\inner").c_str()));
  EXPECT_TRUE(RemoveDirectoryW(Path(L"made").c_str()));
  EXPECT_FALSE(RemoveDirectoryW(Path(L"made").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  Put(L"file.txt", "x");
  // Removing a file as a folder gives ERROR_DIRECTORY.
  EXPECT_FALSE(RemoveDirectoryW(Path(L"file.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // Deleting a folder as a file is denied.
  EXPECT_FALSE(DeleteFileW(folder_.Path().c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, CopyKeepsOrReplacesAsAsked) {
  Put(L"from.txt", "new");
  Put(L"to.txt", "old");
  SetLastError(0);
  // TRUE means the copy fails if the target exists, and the target keeps "old".
  EXPECT_FALSE(CopyFileW(Path(L"from.txt").c_str(), Path(L"to.txt").c_str(), TRUE));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Content(L"to.txt"), "old");
  // FALSE lets the copy overwrite the target.
  EXPECT_TRUE(CopyFileW(Path(L"from.txt").c_str(), Path(L"to.txt").c_str(), FALSE));
  EXPECT_EQ(Content(L"to.txt"), "new");
  EXPECT_TRUE(CopyFileW(Path(L"from.txt").c_str(), Path(L"fresh.txt").c_str(), TRUE));
  EXPECT_EQ(Content(L"fresh.txt"), "new");
  EXPECT_FALSE(CopyFileW(Path(L"none.txt").c_str(), Path(L"x.txt").c_str(), FALSE));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, MoveRefusesAnExistingTargetUnlessToldToReplace) {
  Put(L"a.txt", "A");
  Put(L"b.txt", "B");
  SetLastError(0);
  // A plain move refuses an existing target with ERROR_ALREADY_EXISTS, where a copy reports
  // ERROR_FILE_EXISTS.
  EXPECT_FALSE(MoveFileW(Path(L"a.txt").c_str(), Path(L"b.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExW(Path(L"a.txt").c_str(), Path(L"b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Content(L"b.txt"), "A");
  EXPECT_EQ(GetFileAttributesW(Path(L"a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(MoveFileW(Path(L"b.txt").c_str(), Path(L"c.txt").c_str()));
  EXPECT_EQ(Content(L"c.txt"), "A");
  // b.txt was moved away, so moving it again finds nothing.
  EXPECT_FALSE(MoveFileW(Path(L"b.txt").c_str(), Path(L"d.txt").c_str()));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A rename deletes the file it lands on: an open of that file that does not
// share deleting keeps it there, and both files stay as they were until it
// is closed. A rename made to last (MOVEFILE_WRITE_THROUGH) is one as well.
TEST_F(Files, RenameOverAFileHeldWithoutShareDeleteFails) {
  Put(L"kept.txt", "old");
  Put(L"new.txt", "new");
  // Shares reading and writing but not deleting, which is what blocks the rename.
  HANDLE reader = Open(L"kept.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(Path(L"new.txt").c_str(), Path(L"kept.txt").c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Once the handle is closed, the same rename goes through.
  CloseHandle(reader);
  EXPECT_EQ(Content(L"kept.txt"), "old");
  EXPECT_EQ(Content(L"new.txt"), "new");

  EXPECT_TRUE(MoveFileExW(Path(L"new.txt").c_str(), Path(L"kept.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(Content(L"kept.txt"), "new");
  EXPECT_EQ(GetFileAttributesW(Path(L"new.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

struct RenameFailure {
  const char* name;
  bool fromExists;
  bool toFolder;
  DWORD lastError;
};

// Lets gtest print a case by its name.
void PrintTo(const RenameFailure& c, std::ostream* out) { *out << c.name; }

class RenameFails : public Files, public ::testing::WithParamInterface<RenameFailure> {};

TEST_P(RenameFails, WithWindowsErrorAndBothAsTheyWere) {
  const auto& c = GetParam();
  if (c.fromExists) Put(L"new.txt", "new");
  // A folder named kept.txt takes the target's place.
  if (c.toFolder) CreateDirectoryW(Path(L"kept.txt").c_str(), nullptr);
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(Path(L"new.txt").c_str(), Path(L"kept.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(LastError(), c.lastError);
  // A failed rename leaves the source as it was.
  if (c.fromExists) EXPECT_EQ(Content(L"new.txt"), "new");
}

INSTANTIATE_TEST_SUITE_P(
    Win32, RenameFails,
    ::testing::Values(RenameFailure{"FromMissing", false, false, ERROR_FILE_NOT_FOUND},
                      RenameFailure{"OntoFolder", true, true, ERROR_ACCESS_DENIED}),
    [](const auto& info) { return std::string(info.param.name); });

// The read-only attribute comes and goes (that it refuses writing and
// renames onto the file, which Wine run by root lets past, the layer's own
// tests show).
TEST_F(Files, ReadOnlyAttributeIsSetAndCleared) {
  Put(L"file.txt", "text");
  ASSERT_TRUE(SetFileAttributesW(Path(L"file.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesW(Path(L"file.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(SetFileAttributesW(Path(L"file.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(GetFileAttributesW(Path(L"file.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  // With the attribute cleared, an open for writing succeeds.
  HANDLE writer = Open(L"file.txt", GENERIC_WRITE, 0);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
}

// A file's access list passes to another file through open handles: read
// with READ_CONTROL, given with WRITE_DAC, refused without it.
TEST_F(Files, SecurityPassesFromOneOpenFileToAnother) {
  Put(L"from.txt", "a");
  Put(L"to.txt", "b");
  HANDLE from = Open(L"from.txt", READ_CONTROL, FILE_SHARE_READ);
  HANDLE to = Open(L"to.txt", GENERIC_WRITE | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE);
  // Opened without WRITE_DAC, so setting the access list through it is refused.
  HANDLE plain = Open(L"to.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(from, INVALID_HANDLE_VALUE);
  ASSERT_NE(to, INVALID_HANDLE_VALUE);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The returned dacl points into descriptor, which LocalFree releases further down. dacl must not
  // be used after that.
  ASSERT_EQ(GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  EXPECT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_EQ(SetSecurityInfo(to, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(SetSecurityInfo(plain, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  LocalFree(descriptor);
  CloseHandle(plain);
  CloseHandle(to);
  CloseHandle(from);
}

TEST(Handles, UnknownOrClosedHandlesAreInvalid) {
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  // A handle value that no open produced.
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7FFF1230))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(CloseHandle(event));
  DWORD done = 0;
  SetLastError(0);
  // The value of the event handle just closed is refused as invalid.
  EXPECT_FALSE(ReadFile(event, &done, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
