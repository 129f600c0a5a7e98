/*
 * Decides how an engine column appears as a field: FieldClassOf maps its kind, size and blob
 * subtype to a field class or to none, and UniqueNames hands out a name that no earlier field has.
 * UniqueNames keeps state between calls, so the names depend on the order in which Take is called.
 * FieldClassName gives the class as text.
 */
#include "table/field_kinds.h"

#include "base/case_fold.h"

namespace table {

std::optional<FieldClass> FieldClassOf(const engine::Column& column) {
  using engine::BlobSubtype;
  using engine::ColumnKind;
  // Size matters only for text, bytes and the two 16-bit kinds; the other kinds are mapped without
  // looking at it.
  switch (column.kind) {
    case ColumnKind::kText:
      if (column.size == 0) return std::nullopt;
      return FieldClass::TStringField;
    case ColumnKind::kInt16:
      if (column.size != 2) return std::nullopt;
      return FieldClass::TSmallintField;
    case ColumnKind::kUInt16:
      if (column.size != 2) return std::nullopt;
      return FieldClass::TWordField;
    case ColumnKind::kInt32: return FieldClass::TIntegerField;
    case ColumnKind::kAutoInc: return FieldClass::TAutoIncField;
    case ColumnKind::kInt64: return FieldClass::TLargeintField;
    case ColumnKind::kFloat: return FieldClass::TFloatField;
    case ColumnKind::kMoney: return FieldClass::TCurrencyField;
    case ColumnKind::kBcd: return FieldClass::TBCDField;
    case ColumnKind::kLogical: return FieldClass::TBooleanField;
    case ColumnKind::kDate: return FieldClass::TDateField;
    case ColumnKind::kTime: return FieldClass::TTimeField;
    case ColumnKind::kTimestamp: return FieldClass::TDateTimeField;
    case ColumnKind::kBytes:
      if (column.size == 0) return std::nullopt;
      return FieldClass::TBytesField;
    case ColumnKind::kVarBytes:
      if (column.size == 0) return std::nullopt;
      return FieldClass::TVarBytesField;
    case ColumnKind::kBlob:
      switch (column.subtype) {
        case BlobSubtype::kMemo:
        case BlobSubtype::kHugeText: return FieldClass::TMemoField;
        case BlobSubtype::kGraphic: return FieldClass::TGraphicField;
        // A subtype without a case of its own still gets a field, the general blob one, so no blob
        // column is dropped.
        default: return FieldClass::TBlobField;
      }
    case ColumnKind::kUnsupported: return std::nullopt;
  }
  return std::nullopt;
}

// Taking "Name", "NAME", "name" in turn returns "Name", "NAME_1", "name_2": the caller's spelling
// is kept and only the comparison is folded.
std::string UniqueNames::Take(const std::string& name) {
  const std::string folded = base::FoldCase(name, encoding_);
  if (taken_.insert(folded).second) return name;
  // Digits and "_" fold to themselves, so the folded candidate needs no folding.
  int& suffix = last_suffix_[folded];
  // A candidate may already be taken by a column really called "Name_1", so the suffix grows until
  // an insert succeeds. As suffix refers into the map, the last number tried is remembered, and
  // the next duplicate starts after it instead of at 1.
  while (true) {
    const std::string tail = "_" + std::to_string(++suffix);
    // The suffixed name is recorded too, so a later column called "Name_1" becomes "Name_1_1".
    if (taken_.insert(folded + tail).second) return name + tail;
  }
}

const char* FieldClassName(FieldClass c) {
  switch (c) {
    case FieldClass::TStringField: return "TStringField";
    case FieldClass::TSmallintField: return "TSmallintField";
    case FieldClass::TWordField: return "TWordField";
    case FieldClass::TIntegerField: return "TIntegerField";
    case FieldClass::TAutoIncField: return "TAutoIncField";
    case FieldClass::TLargeintField: return "TLargeintField";
    case FieldClass::TFloatField: return "TFloatField";
    case FieldClass::TCurrencyField: return "TCurrencyField";
    case FieldClass::TBCDField: return "TBCDField";
    case FieldClass::TBooleanField: return "TBooleanField";
    case FieldClass::TDateField: return "TDateField";
    case FieldClass::TTimeField: return "TTimeField";
    case FieldClass::TDateTimeField: return "TDateTimeField";
    case FieldClass::TBytesField: return "TBytesField";
    case FieldClass::TVarBytesField: return "TVarBytesField";
    case FieldClass::TMemoField: return "TMemoField";
    case FieldClass::TGraphicField: return "TGraphicField";
    case FieldClass::TBlobField: return "TBlobField";
  }
  return "TField";
}

}  // namespace table
