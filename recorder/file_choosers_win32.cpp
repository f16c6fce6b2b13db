/*
 * Each chooser runs a modal system dialog and puts the chosen path into the caller's buffer; a
 * cancel answers 0.
 */
#include "file_choosers.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstring>

int ChooseFolder(HWND owner, char* buffer) {
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = buffer;
  info.lpszTitle = "Please select target directory:";
  // File-system folders only, with the edit box and its validation; the computers bit would
  // grey OK for every folder.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE;
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  if (!list) return 0;
  const BOOL got = SHGetPathFromIDListA(list, buffer);
  // The shell allocates the list and leaves freeing it to the caller.
  CoTaskMemFree(list);
  return got ? 1 : 0;
}

int ChooseMovieFile(HWND owner, char* buffer, int size) {
  if (size <= 1) return 0;
  // An empty first byte tells the dialog that there is no name to start with.
  std::memset(buffer, 0, static_cast<size_t>(size));
  char current[520];
  const DWORD n = GetCurrentDirectoryA(sizeof current, current);
  // A result of 520 or more means that the path did not fit, so there is nothing to restore.
  const bool restore = n > 0 && n < sizeof current;
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "Zizede Divozev Iviri\0*.sgm\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = static_cast<DWORD>(size - 1);
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
  ofn.lpstrDefExt = "sgm";
  const BOOL chosen = GetSaveFileNameA(&ofn);
  if (restore) SetCurrentDirectoryA(current);
  return chosen ? 1 : 0;
}
