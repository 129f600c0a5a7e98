#include "table/ttable.h"

namespace table {

// Placeholder until the component is built: every operation fails plainly.
TTable::TTable(std::string name) : name_(std::move(name)) {}
TTable::~TTable() = default;
void TTable::SetTableName(const std::string& path) { table_name_ = path; }
void TTable::SetIndexFieldNames(const std::string& list) { index_field_names_ = list; }
void TTable::Open() { throw EDatabaseError(name_ + ": not built yet"); }
void TTable::Close() { source_.reset(); }
TField& TTable::Fields(int index) { return fields_.at(static_cast<std::size_t>(index)); }
const std::vector<engine::IndexDescription>& TTable::IndexDefs() const { return source_->indexes(); }
void TTable::First() {}
void TTable::Next() {}
int32_t TTable::RecordCount() { throw EDatabaseError(name_ + ": Cannot perform this operation on a closed dataset"); }
Value TField::value() const { return Value::Null(); }
const char* FieldClassName(FieldClass) { return ""; }

}  // namespace table
