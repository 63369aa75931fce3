#include "screens/main_screen.h"

#include "forms/field_entry.h"
#include "forms/palette.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "forms/keys.h"
#include "screens/area_fields.h"
#include "screens/commands.h"
#include "screens/form_driver.h"
#include "screens/main_fields.h"
#include "screens/run_state.h"
#include "screens/security_screen.h"

namespace tarvelin {
namespace {

constexpr const char* kDatePicture = "MM-DD-YY";
constexpr const char* kRatePicture = "-zzz9.999%";
constexpr const char* kPricePicture = "-z,zz9.9999999";
constexpr const char* kConcessionPicture = "-z,zz9.999999";
constexpr const char* kTypeNamePicture = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";  // 40
constexpr const char* kChoicePicture = "xxxxxxxxxx";                                // 10
constexpr const char* kDatabaseNamePicture = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";  // 36
constexpr const char* kSecurityIdPicture = "xxxxxxxxx";                               // 9
constexpr const char* kDescriptionPicture = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";         // 30

// One main-screen field: the forms that share it give it their own help topic.
struct FieldPlan {
  int16_t row, column;
  const char* picture;
  int16_t width;
  int16_t kind;
  FieldHooks hooks;
};

constexpr FieldDescriptor make(const FieldPlan& p, int16_t help) {
  return field_descriptor(p.row, p.column, p.picture, p.width, p.kind, help, p.hooks);
}

// The standard editor, and the standard editor with the date check of a date of the record.
constexpr FieldHooks kTyped{.input = edit_field};
template <RecordDate which>
constexpr FieldHooks kTypedDate{.input = edit_field, .validate = check_record_date<which>};

// The main screen's fields, with their places, pictures, widths, kinds and hooks; typed fields
// run the standard editor.
constexpr FieldPlan kSecurityType{3, 4, kTypeNamePicture, 40, KIND_TEXT,
                                  {.input = security_type_input, .after_edit = show_type_name}};
constexpr FieldPlan kSettle{4, 25, kDatePicture, 8, KIND_DATE,
                            {.on_entry = settle_on_entry,
                             .input = settle_input,
                             .validate = check_record_date<RecordDate::SETTLE>}};
constexpr FieldPlan kMaturity{5, 25, kDatePicture, 8, KIND_DATE, kTypedDate<RecordDate::MATURITY>};
constexpr FieldPlan kCoupon{6, 19, kRatePicture, 14, KIND_NUMERIC, kTyped};
constexpr FieldPlan kTradeValue{7, 19, kPricePicture, 14, KIND_NUMERIC, kTyped};
constexpr FieldPlan kTradeBasis{7, 34, kChoicePicture, 10, KIND_TEXT,
                                {.input = trade_basis_input, .after_edit = show_trade_basis_name}};
constexpr FieldPlan kConcession{8, 19, kConcessionPicture, 13, KIND_NUMERIC, kTyped};
constexpr FieldPlan kIssue{2, 72, kDatePicture, 8, KIND_DATE, kTypedDate<RecordDate::ISSUE>};
constexpr FieldPlan kFirstCoupon{3, 72, kDatePicture, 8, KIND_DATE, kTypedDate<RecordDate::FIRST_COUPON>};
constexpr FieldPlan kLastFullCoupon{4, 72, kDatePicture, 8, KIND_DATE,
                                    kTypedDate<RecordDate::LAST_FULL_COUPON>};
constexpr FieldPlan kCallDate{5, 72, kDatePicture, 8, KIND_DATE, kTypedDate<RecordDate::CALL>};
constexpr FieldPlan kCallPrice{6, 66, kPricePicture, 14, KIND_NUMERIC, kTyped};
constexpr FieldPlan kCouponTax{7, 66, kRatePicture, 14, KIND_NUMERIC, kTyped};
constexpr FieldPlan kGainTax{8, 66, kRatePicture, 14, KIND_NUMERIC, kTyped};
constexpr FieldPlan kReinvestment{9, 66, kRatePicture, 14, KIND_NUMERIC, kTyped};
constexpr FieldPlan kYieldMethod{10, 66, kChoicePicture, 10, KIND_TEXT,
                                 {.input = yield_method_input, .after_edit = show_yield_method_name}};
// Periodic securities choose their coupons per year from a list; the others only show it.
constexpr FieldPlan kCouponsPerYearChoice{11, 66, "z9", 2, KIND_NUMERIC, {.input = coupons_per_year_input}};
constexpr FieldPlan kCouponsPerYearShown{11, 66, "z9", 2, KIND_NUMERIC, {}};

constexpr FieldPlan kSaveDatabaseName{
    9, 8, kDatabaseNamePicture, 36, KIND_TEXT,
    {.input = database_name_input, .validate = check_save_database_name, .after_edit = show_database_name}};
constexpr FieldPlan kLoadDatabaseName{
    9, 8, kDatabaseNamePicture, 36, KIND_TEXT,
    {.input = database_name_input, .validate = check_load_database_name, .after_edit = show_database_name}};
constexpr FieldPlan kSecurityIdRequired{11, 3, kSecurityIdPicture, 9, KIND_TEXT,
                                        {.input = edit_field, .validate = require_security_id}};
constexpr FieldPlan kSecurityId{11, 3, kSecurityIdPicture, 9, KIND_TEXT, kTyped};
constexpr FieldPlan kDescription{11, 14, kDescriptionPicture, 30, KIND_TEXT, kTyped};

constexpr FieldLink kEnd = end_link();

// Form 2: discount securities.
constexpr FieldLink kForm2Links[] = {
    {}, choice_link(), record_link(SF_SETTLE), record_link(SF_MATURITY), record_link(SF_TRADEVALUE),
    choice_link(), record_link(SF_CONCESSION), record_link(SF_ISSUE), choice_link(),
    record_link(SF_CUPONPERYR), kEnd};
constexpr FieldDescriptor kForm2Fields[] = {
    {}, make(kSecurityType, 1501), make(kSettle, 1502), make(kMaturity, 1503), make(kTradeValue, 1505),
    make(kTradeBasis, 1506), make(kConcession, 1507), make(kIssue, 1508), make(kYieldMethod, 1509),
    make(kCouponsPerYearShown, 1510), {}};

// Form 3: interest paid at maturity.
constexpr FieldLink kForm3Links[] = {
    {}, choice_link(), record_link(SF_SETTLE), record_link(SF_MATURITY), record_link(SF_COUPON),
    record_link(SF_TRADEVALUE), choice_link(), record_link(SF_CONCESSION), record_link(SF_ISSUE),
    record_link(SF_CPNTAXRATE), record_link(SF_GAINTAXRAT), choice_link(), record_link(SF_CUPONPERYR),
    kEnd};
constexpr FieldDescriptor kForm3Fields[] = {
    {}, make(kSecurityType, 1511), make(kSettle, 1512), make(kMaturity, 1513), make(kCoupon, 1514),
    make(kTradeValue, 1515), make(kTradeBasis, 1516), make(kConcession, 1517), make(kIssue, 1518),
    make(kCouponTax, 1519), make(kGainTax, 1520), make(kYieldMethod, 1521),
    make(kCouponsPerYearShown, 1522), {}};

// Form 4: periodic coupons, and the screen before a security type is chosen.
constexpr FieldLink kForm4Links[] = {
    {}, choice_link(), record_link(SF_SETTLE), record_link(SF_MATURITY), record_link(SF_COUPON),
    record_link(SF_TRADEVALUE), choice_link(), record_link(SF_CONCESSION), record_link(SF_ISSUE),
    record_link(SF_FIRSTCUPON), record_link(SF_LASTFULCPN), record_link(SF_CALLDATE),
    record_link(SF_CALLPRICE), record_link(SF_CPNTAXRATE), record_link(SF_GAINTAXRAT),
    record_link(SF_REVESTMENT), choice_link(), record_link(SF_CUPONPERYR), kEnd};
constexpr FieldDescriptor kForm4Fields[] = {
    {}, make(kSecurityType, 1523), make(kSettle, 1524), make(kMaturity, 1525), make(kCoupon, 1526),
    make(kTradeValue, 1527), make(kTradeBasis, 1528), make(kConcession, 1529), make(kIssue, 1530),
    make(kFirstCoupon, 1531), make(kLastFullCoupon, 1532), make(kCallDate, 1533),
    make(kCallPrice, 1534), make(kCouponTax, 1535), make(kGainTax, 1536), make(kReinvestment, 1537),
    make(kYieldMethod, 1538), make(kCouponsPerYearChoice, 1539), {}};

// Form 9: the file area of Save.
constexpr FieldLink kForm9Links[] = {{}, choice_link(), record_link(SF_ID), record_link(SF_DESCRIPT), kEnd};
constexpr FieldDescriptor kForm9Fields[] = {
    {}, make(kSaveDatabaseName, 1557), make(kSecurityIdRequired, 1558), make(kDescription, 1559), {}};

// Form 10: Yield Method and Coupons Per Year refreshed after a type change.
constexpr FieldLink kForm10Links[] = {{}, choice_link(), record_link(SF_CUPONPERYR), kEnd};
constexpr FieldDescriptor kForm10Fields[] = {
    {}, make(kYieldMethod, 1566), make(kCouponsPerYearShown, 1567), {}};

// Form 11: the database name alone, for Load.
constexpr FieldLink kForm11Links[] = {{}, choice_link(), kEnd};
constexpr FieldDescriptor kForm11Fields[] = {{}, make(kLoadDatabaseName, 1560), {}};

// Form 12: Security ID and description as Load's search keys.
constexpr FieldLink kForm12Links[] = {{}, record_link(SF_ID), record_link(SF_DESCRIPT), kEnd};
constexpr FieldDescriptor kForm12Fields[] = {{}, make(kSecurityId, 1561), make(kDescription, 1562), {}};

// Form 13: trade basis, Yield Method and Coupons Per Year refreshed after a type change that
// changed the trade basis.
constexpr FieldLink kForm13Links[] = {{}, choice_link(), choice_link(), record_link(SF_CUPONPERYR), kEnd};
constexpr FieldDescriptor kForm13Fields[] = {
    {}, make(kTradeBasis, 1563), make(kYieldMethod, 1564), make(kCouponsPerYearShown, 1565), {}};

// The main forms: the cursor keys and a mouse release end a field, and so do the commands of the
// command table; the last field wraps to the first; Esc asks to leave the program.
constexpr int kMainMoves[] = {keys::Tab,  keys::CtrlLeft, keys::CtrlRight, keys::Up,
                              keys::Down, keys::MRelease, keys::Esc};
constexpr FormRules kMainRules{.ending_keys = kMainMoves,
                               .commands = &kMainCommands,
                               .past_last = PastLastField::WRAP,
                               .esc_asks_exit = true,
                               .feeds_figures = true};

// The file area and Load's forms complete past their last field. Load's database name is the
// form's only field, so Tab moves nowhere there and its bar offers none.
constexpr int kFileAreaMoves[] = {keys::Tab, keys::CtrlLeft, keys::CtrlRight,
                                  keys::Up,  keys::Down,     keys::Esc};
constexpr FormRules kFileAreaRules{
    .ending_keys = kFileAreaMoves, .key_bar = kAcceptBackExitBar, .past_last = PastLastField::COMPLETE};
constexpr FormRules kLoadDatabaseRules{
    .ending_keys = kFileAreaMoves, .key_bar = kAcceptExitBar, .past_last = PastLastField::COMPLETE};

// The refresh forms only show their fields, under the bar as it stands.
constexpr FormRules kRefreshRules{.runs_fields = false, .past_last = PastLastField::COMPLETE};

constexpr FormDef kForms[] = {
    {FORM_MAIN_DISCOUNT, kForm2Links, kForm2Fields, kMainRules},
    {FORM_MAIN_AT_MATURITY, kForm3Links, kForm3Fields, kMainRules},
    {FORM_MAIN_PERIODIC, kForm4Links, kForm4Fields, kMainRules},
    {FORM_FILE_AREA, kForm9Links, kForm9Fields, kFileAreaRules},
    {FORM_REFRESH, kForm10Links, kForm10Fields, kRefreshRules},
    {FORM_LOAD_DATABASE, kForm11Links, kForm11Fields, kLoadDatabaseRules},
    {FORM_LOAD_KEYS, kForm12Links, kForm12Fields, kFileAreaRules},
    {FORM_REFRESH_WITH_BASIS, kForm13Links, kForm13Fields, kRefreshRules},
};

struct Label {
  int row, column;
  const char* text;
};
constexpr Label kLabels[] = {
    {2, 2, "Security Type:"},     {4, 2, "Settlement Date:"},    {5, 2, "Maturity Date:"},
    {6, 2, "Coupon:"},            {7, 2, "Trade Basis:"},        {8, 2, "Concession:"},
    {2, 47, "Issue Date:"},       {3, 47, "First Coupon Date:"}, {4, 47, "Last Full Coupon Date:"},
    {5, 47, "Call Date:"},        {6, 47, "Call Price:"},        {7, 47, "Tax Rate (Coupon):"},
    {8, 47, "Tax Rate (Gain):"},  {9, 47, "Reinvestment Rate:"}, {10, 47, "Yield Method:"},
    {11, 47, "Coupons Per Year:"}, {9, 2, "File:"},              {10, 2, "Security ID"},
    {10, 19, "Security Description"},
};
constexpr const char* kTitle = "TARVELIN  Fixed Income Securities Calculator";

}  // namespace

void register_main_forms() {
  for (const FormDef& form : kForms) register_form(form);
}

void paint_empty_fields(FormNumber form) {
  const FormDef* def = registered_form(form);
  if (def == nullptr) return;
  for (int i = 1; def->links[i].panel != -1; ++i) {
    select_w(def->links[i].panel == PANEL_TYPES ? kTypesWindowTag : kMainWindowTag);
    const FieldDescriptor& f = def->fields[i];
    fill_w(f.row, f.column, PAL_NORMAL, pic_width(f.picture), '_');
  }
}

void paint_main_screen() {
  paint_empty_fields(FORM_MAIN_PERIODIC);
  paint_empty_fields(FORM_FILE_AREA);
  select_w(kMainWindowTag);
  print_w(1, 10, PAL_TITLE, kTitle);
  for (const Label& label : kLabels) print_w(label.row, label.column, PAL_LABEL, label.text);
}

}  // namespace tarvelin
