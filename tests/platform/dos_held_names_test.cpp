// Names held for a job: lookups in the directory give what a scan per name would, also after
// the program's own creations, erasures and renames there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_file.h"

namespace vdx {
namespace {

namespace fs = std::filesystem;

TEST(HeldNames, LookupsAgreeWithAScanThroughTheProgramsOwnChanges) {
  std::string tmpl = (fs::temp_directory_path() / "vdx_held_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string root = fs::canonical(tmpl).string();
  fs::create_directory(root + "/out");
  std::ofstream(root + "/out/data.001") << "old";
  std::ofstream(root + "/out/Data.001") << "other";  // two case variants: the lowest host name
  Dos dos({{'C', DriveSpec{root, {}}}}, 'C');
  dos.HoldNames("OUT\\");

  EXPECT_EQ(dos.ResolveHost("C:\\OUT\\DATA.001"), root + "/out/Data.001");
  File f(dos);
  f.Assign("OUT\\DATA.002");
  f.Rewrite(1);  // a new name gets the case typed, and is found afterwards in any case
  f.Close();
  EXPECT_EQ(dos.ResolveHost("OUT\\data.002"), root + "/out/DATA.002");
  EXPECT_TRUE(dos.SameFile("OUT\\DATA.002", "out\\Data.002"));
  dos.EraseFile("OUT\\DATA.001");  // the erased variant goes, the other one is found
  EXPECT_EQ(dos.IOResult(), 0);
  EXPECT_EQ(dos.ResolveHost("OUT\\DATA.001"), root + "/out/data.001");
  dos.RenameFile("OUT\\DATA.002", "OUT\\NEW.BIN");
  EXPECT_EQ(dos.IOResult(), 0);
  EXPECT_EQ(dos.ResolveHost("OUT\\new.bin"), root + "/out/NEW.BIN");
  EXPECT_EQ(dos.ResolveHost("OUT\\data.002"), root + "/out/data.002");  // gone: as typed
  // Held again (after a disk change), what others made meanwhile is seen.
  std::ofstream(root + "/out/extra.txt") << "x";
  dos.HoldNames("OUT");
  EXPECT_EQ(dos.ResolveHost("OUT\\EXTRA.TXT"), root + "/out/extra.txt");
  dos.ReleaseNames();
  EXPECT_EQ(dos.ResolveHost("OUT\\EXTRA.TXT"), root + "/out/extra.txt");
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace vdx
