#include "types/types_edit.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "forms/message_box.h"
#include "types/types_file.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// Writes the rows as a new file at path, making the folders it needs.
bool write_rows(const std::string& path, const SecurityTypeRows& rows) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rows.data()), std::streamsize{sizeof(rows)});
  out.close();
  if (out) return true;
  fs::remove(path, error);
  return false;
}

// The copy a visit makes, beside the user's copy's place so that renaming it there is one step.
std::string visit_copy_path(const std::string& own) { return own + ".new"; }

}  // namespace

bool begin_types_edit(const TypesLocation& where, TypesEdit& edit) {
  edit = TypesEdit{where.edited(), "", false};
  if (where.own.empty()) return true;
  const TypesCopyState state = inspect_types_copy(where.own);
  // A copy the user cannot read is still the user's: opening it tells why it fails.
  if (state == TypesCopyState::Sound || state == TypesCopyState::Unreadable) return true;

  if (!types_file_readable(where.installed)) return false;
  SecurityTypes installed;
  installed.load(where.installed);
  const std::string visit = visit_copy_path(where.own);
  if (!write_rows(visit, installed.rows())) {
    message_box("Can't write file %s.", where.own.c_str());
    return false;
  }
  edit = TypesEdit{visit, where.own, false};
  return true;
}

bool keep_types_edit(TypesEdit& edit) {
  if (edit.own.empty() || edit.kept) return true;
  std::error_code error;
  fs::rename(edit.path, edit.own, error);  // the open file goes with its name
  if (error) {
    message_box("Can't write file %s.", edit.own.c_str());
    return false;
  }
  edit.kept = true;
  edit.path = edit.own;
  return true;
}

void end_types_edit(const TypesEdit& edit) {
  if (edit.own.empty() || edit.kept) return;
  std::error_code ignored;  // a copy left behind is never read: harmless
  fs::remove(edit.path, ignored);
  fs::remove(fs::path(edit.path).parent_path(), ignored);  // only when it is empty
}

}  // namespace tarvelin
