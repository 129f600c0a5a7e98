// The engine's values and index descriptions as the table component hands them
// over: the layers above name them through here and never include the engine.
#pragma once

#include "engine/table_source.h"
#include "engine/value.h"

namespace table {

using engine::BlobSubtype;
using engine::Date;
using engine::Decimal;
using engine::IndexDescription;
using engine::IndexOptions;
using engine::Value;
using engine::ValueType;

}  // namespace table
