// The record screen operations: what a screen that shows the records of a record file through a
// record-store binding gets for its record commands. The screen keeps the records it shows as a
// list of record images in key order and a page of rows over it; these operations load the list
// (Top, End), move the current row (Nxt, Prv), let the user change the current record and write
// the change back (Chg and save changes), add a record, and draw the page through the binding's
// form-run handler. They reach the screen only through the binding's handlers and the screen's
// variables the binding points at; messages and questions go through the toolkit's message box
// and yes/no question. Every command answers a status (0, a record-file status, or
// kNoPermission).
//
// States of a RecordScreen: empty (no images; page and current null), or showing (page and
// current point into images; current lies on the page, page + current row counter == current).
// Only these operations change the list; the screen owns the RecordScreen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/form_operation.h"
#include "store/record_binding.h"

namespace tarvelin {

// The answer of a command the binding does not permit.
inline constexpr int kNoPermission = -100;

// Row marks handed to the form-run handler.
inline constexpr int kRowCurrent = 3;   // the current row, highlighted
inline constexpr int kRowOther = -1;    // any other row of the page
inline constexpr int kRowLeaving = 2;   // the row the highlight is leaving

// Help topic of the record screen questions and messages.
inline constexpr int kRecordScreenHelp = 99;

// One record of a screen's list: its neighbours in key order, the undo copy taken while the
// record is being changed (or none), its row index from 0, the deleted mark, and the record.
struct RecordImage {
  RecordImage* next = nullptr;
  RecordImage* prev = nullptr;
  std::unique_ptr<RecordImage> undo;
  int16_t row = 0;
  int16_t deleted = 0;
  std::vector<unsigned char> record;
};

// A fresh image holding a copy of `record` (record_length bytes).
std::unique_ptr<RecordImage> make_record_image(const unsigned char* record, int record_length);

// What a bound screen keeps between record commands: the images it owns, in key order, the first
// image of the page and the current image.
struct RecordScreen {
  std::vector<std::unique_ptr<RecordImage>> images;
  RecordImage* page = nullptr;
  RecordImage* current = nullptr;
};

// The command handlers. Each takes the binding, the screen, the group (handed to the form driver
// by Chg only) and the form operation that redraws rows (OP_SHOW from a screen of rows).
// Requires: the binding's file is open, its record buffer, field table, form-run handler and its
// five variables are set.
using RecordCommand = int (*)(RecordBinding& binding, RecordScreen& screen, int group, int operation);

// Top: loads the list from the first record and shows its first page with the first row current.
// End: loads it backward from the last record and shows its last page with the last row current.
// Without read permission: "No Read Permissions", kNoPermission. A failed first read leaves the
// old list: its current record is found again and that find's status answered (the failure itself
// when there was no list); an empty file answers RF_NO_MORE after clearing the current row.
int record_top(RecordBinding& binding, RecordScreen& screen, int group, int operation);
int record_end(RecordBinding& binding, RecordScreen& screen, int group, int operation);

// Nxt and Prv: read the next (previous) record from the store and make it the current row,
// scrolling the page by one at its last (first) row. At the end of the file RF_NO_MORE (at the
// start RF_NO_PRIOR) with the current row kept. 0 without a list; kNoPermission without read
// permission. An image that differs from the record read is refreshed ("Record out of Sequence !").
int record_next(RecordBinding& binding, RecordScreen& screen, int group, int operation);
int record_prev(RecordBinding& binding, RecordScreen& screen, int group, int operation);

// Chg: locks the current record and runs the form driver on its row until the user leaves it;
// a change left with Esc asks "Update : Abandon Changes ?" when the binding confirms (No edits
// again). The row then shows the record as it is stored. Answers 0, or the lock's status;
// kNoPermission without change permission; 0 with "Fatal : Already Deleted" for a deleted image.
int record_change(RecordBinding& binding, RecordScreen& screen, int group, int operation);

// The save-changes handler, called by the form driver when the user completes the row: writes the
// record buffer over the stored record when it differs from the undo copy (after "Update : Save
// Changes ?" when the binding confirms). Returns 1 when written, else 0 ("Update : No Changes
// Made" when nothing differs and the binding confirms; "Fatal : No Current Record" without an
// undo copy; a failed write has shown the layer's message and locks the record again).
int save_changes(RecordBinding* binding, RecordImage* current);

// The add handler: copies the record buffer into the image and adds it to the file, or, when the
// image carries an undo copy (it came from the file), writes it over the stored record after
// checking that nobody changed that record meanwhile ("Found Different Record for Update - Write
// Anyway ?"). Asks "Add : Confirm ?" first when the binding confirms. Returns 1 when the record
// was added or written, else 0 (the layer has shown why). `list` is the screen's list; unused.
int add_record(RecordBinding* binding, RecordImage* list, RecordImage* image);

// Draws the page from the page start: each row of the page with an image shows its record (row
// mark kRowCurrent on the current row, kRowOther elsewhere; OP_CLEAR for a deleted image), rows
// past the list's end are cleared. Unless the operation is OP_CLEAR, the current row's image
// becomes current and the record buffer takes its record.
void page_display(RecordBinding& binding, RecordScreen& screen, int operation);

// Frees the list and empties the screen.
void free_record_list(RecordScreen& screen);

}  // namespace tarvelin
