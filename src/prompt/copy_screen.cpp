#include "prompt/copy_screen.h"

#include <string>

#include "platform/colors.h"

namespace vdx {
namespace {

std::string BoxLine(int left, int fill, int right) {
  std::string line(5, ' ');
  line += static_cast<char>(left);
  line.append(68, static_cast<char>(fill));
  line += static_cast<char>(right);
  return line;
}

}  // namespace

void CopyScreen(Session& s) {
  Console& con = s.con;
  con.Window(1, 1, 80, 25);
  con.ClrScr();
  con.TextColor(Yellow);
  con.GotoXY(1, 4);
  con.WriteLn(BoxLine(201, 205, 187));
  con.WriteLn(BoxLine(186, ' ', 186));
  con.WriteLn(BoxLine(200, 205, 188));
  con.GotoXY(1, 9);
  con.Write("                       Copying to: ");
  con.GotoXY(1, 10);
  con.Write("                        Remaining: ");
  con.TextColor(White);
  con.GotoXY(1, 13);
  con.Write("                           [X] .... Exit to MS-DOS");
  con.GotoXY(1, 14);
  con.Write("                         [ESC] .... Stop Process");
}

void ShowCopyTarget(Session& s, const CopyJob& job) {
  Console& con = s.con;
  con.TextColor(White);
  con.GotoXY(36, 9);
  con.ClrEol();
  con.Write(job.CurrentTarget);
  con.GotoXY(36, 10);
  con.WriteNum(job.FileCount - job.FileIndex);
  con.Write("  ");
}

}  // namespace vdx
