#include "store/record_screen.h"

#include <cassert>
#include <cstring>

#include "forms/keys.h"
#include "forms/message_box.h"
#include "store/record_file.h"

namespace tarvelin {
namespace {

// The screen's variables the binding points at.
int16_t& key_number_of(RecordBinding& b) { return *b.variables[1]; }
int16_t& match_mode_of(RecordBinding& b) { return *b.variables[2]; }
int16_t& direction_of(RecordBinding& b) { return *b.variables[3]; }  // 1 forward, 0 backward
int16_t& row_of(RecordBinding& b) { return *b.variables[4]; }

std::size_t length_of(const RecordBinding& b) { return static_cast<std::size_t>(b.record_length); }

// The layer shows its messages during the binding's commands only when the binding says so.
void apply_messages(const RecordBinding& b) { set_messages_off(b.messages == 0); }

void copy_into_buffer(RecordBinding& b, const RecordImage& image) {
  std::memcpy(b.record, image.record.data(), length_of(b));
}

void copy_from_buffer(const RecordBinding& b, RecordImage& image) {
  image.record.assign(b.record, b.record + length_of(b));
}

// Links the images in list order and numbers their rows from 0.
void relink(RecordScreen& s) {
  RecordImage* previous = nullptr;
  for (std::size_t i = 0; i < s.images.size(); ++i) {
    RecordImage* image = s.images[i].get();
    image->prev = previous;
    image->next = nullptr;
    image->row = static_cast<int16_t>(i);
    if (previous != nullptr) previous->next = image;
    previous = image;
  }
}

// Puts an image of the record buffer into the list before `before` (at the end for null).
RecordImage* insert_image(RecordBinding& b, RecordScreen& s, const RecordImage* before) {
  auto image = make_record_image(b.record, b.record_length);
  RecordImage* added = image.get();
  auto at = s.images.end();
  for (auto it = s.images.begin(); it != s.images.end(); ++it)
    if (it->get() == before) at = it;
  s.images.insert(at, std::move(image));
  relink(s);
  return added;
}

void remove_image(RecordScreen& s, const RecordImage* image) {
  for (auto it = s.images.begin(); it != s.images.end(); ++it) {
    if (it->get() == image) {
      s.images.erase(it);
      break;
    }
  }
  relink(s);
}

// Images a list holds: one page in list mode 1, else up to the read limit.
int list_capacity(const RecordBinding& b) { return b.list_mode == 1 ? b.rows_per_page : b.read_limit; }

// Reads the record a list load starts from: the first, the last, or the one found by the record
// buffer's key.
int read_start(RecordBinding& b) {
  switch (b.start_command) {
    case keys::Home: return first_rec(b.file_handle, b.record);
    case keys::End: return last_rec(b.file_handle, b.record);
    default: return find_rec(b.file_handle, b.record);
  }
}

bool may_read(const RecordBinding& b) {
  if ((b.permissions & kAllowRead) != 0) return true;
  message_box("No Read Permissions");
  return false;
}

// Reads the list from the starting record in the load's direction. A locked start is answered
// unchanged; any other failed start clears the current row and is answered; the old list stays
// in both cases.
int load_list(RecordBinding& b, RecordScreen& s) {
  const int handle = b.file_handle;
  select_key(handle, key_number_of(b), match_mode_of(b), b.lock_retries);
  apply_messages(b);
  const int start = read_start(b);
  if (start == RF_LOCKED) return start;
  if (start != RF_OK) {
    b.form_run_handler(&b, kRowCurrent, OP_CLEAR);
    return start;
  }

  free_record_list(s);
  row_of(b) = 0;
  page_display(b, s, OP_CLEAR);
  row_of(b) = 0;

  set_messages_off(true);
  const std::vector<unsigned char> kept(b.record, b.record + length_of(b));
  const bool forward = direction_of(b) == 1;
  const int capacity = list_capacity(b);
  int images = 0;
  int read = RF_OK;
  for (;;) {
    unlock_rec(handle, b.record);  // the list only shows the record: nothing stays locked
    insert_image(b, s, forward ? nullptr : (s.images.empty() ? nullptr : s.images.front().get()));
    ++row_of(b);
    if (++images >= capacity) break;
    read = forward ? next_rec(handle, b.record) : prev_rec(handle, b.record);
    if (read != RF_OK) break;
  }
  if (b.list_mode != 1 && images == capacity && read == RF_OK)
    message_box("Read First %d Matching Records", b.read_limit);
  if (capacity > 1) {
    // The store's position goes back to where the list starts, so that the next step from the
    // current row reads the record after it.
    std::memcpy(b.record, kept.data(), kept.size());
    read_start(b);
    unlock_rec(handle, b.record);
  }
  apply_messages(b);
  return RF_OK;
}

// A failed load keeps the old list: its current record is found again in the store.
int recover_list(RecordBinding& b, RecordScreen& s, int status, int16_t row_before) {
  if (s.current == nullptr) return status;
  copy_into_buffer(b, *s.current);
  const int found = find_rec(b.file_handle, b.record);
  unlock_rec(b.file_handle, b.record);
  row_of(b) = row_before;
  return found;
}

int load_from_end(RecordBinding& b, RecordScreen& s, int operation, bool from_end) {
  if (!may_read(b)) return kNoPermission;
  const int16_t row_before = row_of(b);
  std::memset(b.record, 0, length_of(b));
  direction_of(b) = from_end ? 0 : 1;
  b.start_command = static_cast<int16_t>(from_end ? keys::End : keys::Home);
  row_of(b) = 0;
  const int status = load_list(b, s);
  if (status != RF_OK) return recover_list(b, s, status, row_before);

  const int count = static_cast<int>(s.images.size());
  if (!from_end) {
    row_of(b) = 0;
    s.page = s.images.front().get();
  } else {
    --row_of(b);
    direction_of(b) = 1;
    if (count < b.rows_per_page) {
      s.page = s.images.front().get();
    } else {
      s.page = s.images[static_cast<std::size_t>(count - b.rows_per_page)].get();
      row_of(b) = static_cast<int16_t>(b.rows_per_page - 1);
    }
  }
  s.current = from_end ? s.images.back().get() : s.page;
  copy_into_buffer(b, *s.current);
  page_display(b, s, operation);
  return RF_OK;
}

int step_row(RecordBinding& b, RecordScreen& s, int operation, bool forward) {
  if (s.page == nullptr || s.current == nullptr) return 0;
  if (!may_read(b)) return kNoPermission;
  const int handle = b.file_handle;
  if (b.rows_per_page > 1) b.form_run_handler(&b, kRowLeaving, operation);
  select_key(handle, key_number_of(b), match_mode_of(b), b.lock_retries);
  b.start_command = static_cast<int16_t>(forward ? keys::Down : keys::Up);
  apply_messages(b);
  const int status = forward ? next_rec(handle, b.record) : prev_rec(handle, b.record);
  if (status != RF_OK) {
    const int end = forward ? RF_NO_MORE : RF_NO_PRIOR;
    if (status == end || status == RF_LOCKED) unlock_rec(handle, b.record);
    // The row stays current and shows its own record, whatever the failed read left behind.
    copy_into_buffer(b, *s.current);
    b.form_run_handler(&b, kRowCurrent, operation);
    return status;
  }
  unlock_rec(handle, b.record);

  RecordImage* reached = forward ? s.current->next : s.current->prev;
  if (reached != nullptr) {
    if (records_differ(b, reached->record.data()) != 0) {
      if (b.messages != 0) message_box("Record out of Sequence !");
      copy_from_buffer(b, *reached);
    }
  } else {
    reached = insert_image(b, s, forward ? nullptr : s.current);
  }
  s.current = reached;

  const bool at_page_edge = forward ? row_of(b) == b.rows_per_page - 1 : row_of(b) == 0;
  if (at_page_edge) {
    s.page = forward ? s.page->next : s.page->prev;
    if (b.list_mode == 1 && static_cast<int>(s.images.size()) > b.rows_per_page)
      remove_image(s, forward ? s.images.front().get() : s.images.back().get());
    page_display(b, s, operation);
  } else {
    row_of(b) = static_cast<int16_t>(row_of(b) + (forward ? 1 : -1));
    b.form_run_handler(&b, kRowCurrent, operation);
  }
  copy_from_buffer(b, *s.current);
  return RF_OK;
}

void end_change(RecordBinding& b, int status) {
  b.change_pending = true;
  if (b.transactions == 0) return;
  if (status == RF_OK) {
    commit_trans(b.file_handle);
  } else {
    rollback_trans(b.file_handle);
  }
  b.change_pending = false;
}

}  // namespace

std::unique_ptr<RecordImage> make_record_image(const unsigned char* record, int record_length) {
  auto image = std::make_unique<RecordImage>();
  image->record.assign(record, record + record_length);
  return image;
}

void free_record_list(RecordScreen& screen) {
  screen.images.clear();
  screen.page = nullptr;
  screen.current = nullptr;
}

int record_top(RecordBinding& binding, RecordScreen& screen, int, int operation) {
  return load_from_end(binding, screen, operation, false);
}

int record_end(RecordBinding& binding, RecordScreen& screen, int, int operation) {
  return load_from_end(binding, screen, operation, true);
}

int record_next(RecordBinding& binding, RecordScreen& screen, int, int operation) {
  return step_row(binding, screen, operation, true);
}

int record_prev(RecordBinding& binding, RecordScreen& screen, int, int operation) {
  return step_row(binding, screen, operation, false);
}

void page_display(RecordBinding& binding, RecordScreen& screen, int operation) {
  RecordBinding& b = binding;
  const int16_t current_row = row_of(b);
  const int rows = list_capacity(b);
  RecordImage* image = screen.page;
  RecordImage* on_current_row = nullptr;
  for (int r = 0; r < rows; ++r) {
    row_of(b) = static_cast<int16_t>(r);
    if (image == nullptr) {
      if (r < b.rows_per_page) b.form_run_handler(&b, kRowOther, OP_CLEAR);
      continue;
    }
    copy_into_buffer(b, *image);
    if (r == current_row) on_current_row = image;
    b.form_run_handler(&b, r == current_row ? kRowCurrent : kRowOther,
                       image->deleted != 0 ? OP_CLEAR : operation);
    image = image->next;
  }
  row_of(b) = current_row;
  if (operation != OP_CLEAR && on_current_row != nullptr) {
    screen.current = on_current_row;
    copy_into_buffer(b, *on_current_row);
  }
}

int record_change(RecordBinding& binding, RecordScreen& screen, int group, int operation) {
  RecordBinding& b = binding;
  if ((b.permissions & kAllowChange) == 0) {
    message_box("No Change Permissions");
    return kNoPermission;
  }
  RecordImage* image = screen.current;
  if (image == nullptr) return 0;
  if (image->deleted != 0) {
    message_box("Fatal : Already Deleted");
    return 0;
  }
  image->undo = make_record_image(image->record.data(), b.record_length);
  apply_messages(b);
  const int locked = lock_rec(b.file_handle, b.record);
  if (locked != RF_OK) {
    image->undo.reset();
    return locked;
  }
  if (b.transactions != 0 && !b.change_pending) begin_trans(b.file_handle);

  for (;;) {
    last_key = keys::Enter;
    b.form_driver(OP_EDIT, &b, screen.page, image, group);
    const bool changed = records_differ(b, image->undo->record.data()) != 0;
    if (changed && b.confirm != 0 &&
        ask_yes_no(kRecordScreenHelp, "Update : Abandon Changes ?") == 0) {
      continue;
    }
    break;
  }

  apply_messages(b);
  unlock_rec(b.file_handle, b.record);
  if (b.transactions != 0) {
    commit_trans(b.file_handle);
    b.change_pending = false;
  }
  // The undo copy holds the record as it is stored now: what was saved, or the old values.
  image->record = image->undo->record;
  copy_into_buffer(b, *image);
  b.form_run_handler(&b, kRowCurrent, operation);
  image->undo.reset();
  return 0;
}

int save_changes(RecordBinding* binding, RecordImage* current) {
  assert(binding != nullptr);
  RecordBinding& b = *binding;
  if (current == nullptr || current->undo == nullptr) {
    message_box("Fatal : No Current Record");
    return 0;
  }
  if (records_differ(b, current->undo->record.data()) == 0) {
    if (b.confirm != 0) message_box("Update : No Changes Made");
    return 0;
  }
  if (b.confirm != 0 && ask_yes_no(kRecordScreenHelp, "Update : Save Changes ?") == 0) return 0;
  const int status = update_rec(b.file_handle, b.record);
  end_change(b, status);
  if (status != RF_OK) {
    // The record stays being changed: it is locked again for the next attempt.
    lock_rec(b.file_handle, b.record);
    return 0;
  }
  copy_from_buffer(b, *current->undo);
  copy_from_buffer(b, *current);
  return 1;
}

int add_record(RecordBinding* binding, RecordImage*, RecordImage* image) {
  assert(binding != nullptr);
  RecordBinding& b = *binding;
  if (image == nullptr) return 0;
  if (b.confirm != 0 && ask_yes_no(kRecordScreenHelp, "Add : Confirm ?") == 0) return 0;
  copy_from_buffer(b, *image);
  apply_messages(b);

  int status = RF_OK;
  if (image->undo != nullptr) {
    // The record came from the file: write it back over the stored one, unless someone else
    // changed that record since it was read. A record held by another program is tried the
    // binding's number of times, never waited for without end.
    select_key(b.file_handle, b.key_number, match_mode_of(b), b.lock_retries);
    copy_into_buffer(b, *image->undo);
    const int found = find_rec(b.file_handle, b.record);
    const bool changed_meanwhile = found == RF_OK && records_differ(b, image->undo->record.data()) != 0;
    copy_into_buffer(b, *image);
    if (found != RF_OK) return 0;
    if (changed_meanwhile &&
        ask_yes_no(-1, "Found Different Record for Update - Write Anyway ?") == 0) {
      return 0;
    }
    status = update_rec(b.file_handle, b.record);
    if (status == RF_OK) image->undo.reset();
  } else {
    status = add_rec(b.file_handle, b.record);
  }
  if (status != RF_OK) return 0;
  unlock_rec(b.file_handle, b.record);
  end_change(b, status);
  return 1;
}

}  // namespace tarvelin
