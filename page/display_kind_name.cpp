/*
 * Picks a fixed text for a bytes or blob field: the class, and for blobs the subtype, selects a
 * pair of spellings, and the presence of data selects one of the two. The views returned point at
 * string literals, so they outlive the call.
 */
#include "page/display_kind_name.h"

namespace page::display {
namespace {

struct KindTexts {
  std::string_view empty;
  std::string_view data;  // the same name upper-cased; ASCII names need no code-page rules
};

constexpr KindTexts kBytes{"(Bytes)", "(BYTES)"};
constexpr KindTexts kVarBytes{"(VarBytes)", "(VARBYTES)"};

KindTexts BlobTexts(table::BlobSubtype subtype) {
  using table::BlobSubtype;
  switch (subtype) {
    case BlobSubtype::kMemo: return {"(Memo)", "(MEMO)"};
    case BlobSubtype::kGraphic: return {"(Graphic)", "(GRAPHIC)"};
    case BlobSubtype::kFmtMemo: return {"(FmtMemo)", "(FMTMEMO)"};
    case BlobSubtype::kParadoxOle: return {"(ParadoxOle)", "(PARADOXOLE)"};
    case BlobSubtype::kDBaseOle: return {"(dBaseOle)", "(DBASEOLE)"};
    case BlobSubtype::kTypedBinary: return {"(TypedBinary)", "(TYPEDBINARY)"};
    case BlobSubtype::kHugeText: return {"(HugeClob)", "(HUGECLOB)"};
    case BlobSubtype::kHugeBinary: return {"(HugeBlob)", "(HUGEBLOB)"};
    case BlobSubtype::kBinary:
    case BlobSubtype::kOther: break;
  }
  // Reached too by a subtype value without a case above.
  return {"(Blob)", "(BLOB)"};
}

}  // namespace

std::string_view KindText(const table::TField& field, bool holds_data) {
  using table::FieldClass;
  if (!ShowsKind(field.field_class())) return {};
  KindTexts texts;
  switch (field.field_class()) {
    case FieldClass::TBytesField: texts = kBytes; break;
    case FieldClass::TVarBytesField: texts = kVarBytes; break;
    // The subtype alone decides from here: a TMemoField whose subtype is kGraphic gives (Graphic).
    case FieldClass::TMemoField:
    case FieldClass::TGraphicField:
    case FieldClass::TBlobField: texts = BlobTexts(field.blob_subtype()); break;
    // A class added to ShowsKind needs its own case above, or its cells come out empty here.
    default: return {};
  }
  return holds_data ? texts.data : texts.empty;
}

}  // namespace page::display
