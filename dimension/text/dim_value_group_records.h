// The records that say what a dimension means, stored beside its entities as named extended
// attributes of fixed-width text (id 10035): the value record of a dimension text and the group
// record of a dimension group, their readers, writers and field accessors. Records refer to other
// parts of the same group by the element's id, the numbered attribute 1 that the host issues.
#pragma once

#include <cstddef>
#include <cstdint>

struct DimValueRecord {
    uint64_t element;  // the dimension text
    double value;      // millimetres, or an angle
    double second;     // category 4 (chamfer) only
    double textGap;
    int32_t precision;
    int32_t grouping;
    int32_t zeroSuppression;
    int32_t manual;
    int32_t parentheses;
    int32_t frameLines;
    uint64_t frames[4];     // the frame lines (kind 399) around the text
    int32_t toleranceKind;  // 0 none, 1 deviations, 2 fit class, 4 fit class with plus-minus detection
    int32_t toleranceFlag;  // the symmetric plus-minus form
    char fitClass[8];
    uint64_t fitClassText;
    uint64_t upperText;
    uint64_t lowerText;
    char tableFile[16];
};
static_assert(sizeof(DimValueRecord) == 144);
static_assert(offsetof(DimValueRecord, frames) == 56 && offsetof(DimValueRecord, toleranceKind) == 88);
static_assert(offsetof(DimValueRecord, fitClass) == 96 && offsetof(DimValueRecord, fitClassText) == 104);
static_assert(offsetof(DimValueRecord, tableFile) == 128);

#pragma pack(push, 4)
struct DimGroupRecord {
    uint64_t group;
    int32_t unit;
    int32_t terminatorType;
    int32_t partValues;  // 1 when extension lines carry their own values
    uint8_t unused20[4];
    double scale;
    double overshoot;
    double gap;
    int32_t sortNo;    // type 12: SORTNO - 4030
    int32_t maxCount;  // type 12: DETQTY_MAX
    int32_t arcFlag;   // type 8
    double type9[2];   // type 9
    int32_t named02;   // set by the reader: a record named "V2.5-1-02" was found
};
#pragma pack(pop)
static_assert(sizeof(DimGroupRecord) == 80);
static_assert(offsetof(DimGroupRecord, scale) == 24 && offsetof(DimGroupRecord, gap) == 40);
static_assert(offsetof(DimGroupRecord, sortNo) == 48 && offsetof(DimGroupRecord, type9) == 60);
static_assert(offsetof(DimGroupRecord, named02) == 76);

// Categories whose value records carry element ids.
int32_t DimIsLinearFamily(int32_t category);

// The element's id: numbered attribute 1 after asking the host for it with the element's handle.
// 0 for element 0, and when the host keeps the handle or gives an id of more than 12 digits.
int64_t DimElementId(uint64_t element);
// The element of that id in the same group as `element`; 0 when none (and for id 0).
uint64_t DimFindElementById(uint64_t element, int64_t id);

// ---- value records ----
int32_t DimWriteValueRecord(uint64_t element, int32_t precision, double value, int32_t manual);
int32_t DimWriteValueRecordWithSecond(uint64_t element, int32_t precision, double value, double second, int32_t manual);
int32_t DimStoreValueRecord(const DimValueRecord* record);
int32_t DimWriteValueRecordText(const DimValueRecord* record);
// Reads the record of the element at byte 0 into `record`: 1 read, 0 not.
int32_t DimReadValueRecord(DimValueRecord* record);
int32_t DimHasValueRecord(uint64_t element, int32_t* old);
int32_t DimHasAnyValueRecord(uint64_t element);
int32_t DimValueRecordState(uint64_t element);
int32_t DimHasCurrentValueRecord(uint64_t element);

int32_t DimSetValueRecordManual(uint64_t element, int32_t flag);
int32_t DimGetValueRecordManual(uint64_t element, int32_t* flag);
int32_t DimSetValueRecordParentheses(uint64_t element, int32_t flag);
int32_t DimSetValueRecordValues(uint64_t element, double value, double second);
int32_t DimSetValueRecordValuesKeep(uint64_t element, double value, double second);
int32_t DimSetValueRecordFormat(uint64_t element, int32_t precision, int32_t zeroSuppression, int32_t grouping);
int32_t DimGetZeroSuppression(uint64_t element, int32_t* mode);
int32_t DimGetValueAndSecond(uint64_t element, double* value, double* second);
double DimGetChainBaseValue(uint64_t group);

// ---- group records ----
int32_t DimWriteGroupRecord(uint64_t group);
int32_t DimWriteGroupRecordText(const DimGroupRecord* record);
int32_t DimRewriteGroupRecord(const DimGroupRecord* record);
int32_t DimReadGroupRecord(DimGroupRecord* record);
int32_t DimSetPartValue(uint64_t element, double value);
int32_t DimGetPartValue(uint64_t element, double* value);

int32_t DimGetGroupUnitCode(uint64_t element);
int32_t DimGetGroupScale(uint64_t element, double* scale);
int32_t DimSetGroupScale(uint64_t element, double scale);
int32_t DimSetGroupUnitAndScale(uint64_t element, int32_t unit, double scale);
int32_t DimGetExtensionGap(uint64_t element, double* gap);
int32_t DimGetExtensionLengths(uint64_t element, double* gap, double* overshoot);
int32_t DimGetArcLengthArcFlag(uint64_t element, int32_t* flag);
int32_t DimIsGroupKind340(uint64_t element);
// 0 for element 0, a missing group or record, or a flag word above 64; else bit 1 of the word.
int32_t DimIsGroupFlagSet(uint64_t element);

// ---- module state ----
void DimSetOldRecordMode(int32_t flag);
int32_t DimGetOldRecordMode();
void DimSetNextGroupScale(double scale);
void DimSetType9Values(double first, double second);
void DimGetType9Values(double* first, double* second);
void DimSetBatchArcFlag(int32_t flag);
void DimClearLastValueRecord();
