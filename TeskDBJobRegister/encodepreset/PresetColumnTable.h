#pragma once
// A run of preset columns written once: each column's name, the schema flag
// that says whether the table has it, the literal selected in its place when
// it does not, and how its value goes into the row's record. The same table
// yields the SELECT list and reads the row in that order.

#include <span>
#include <string>

#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

template <typename Record>
struct PresetColumn {
  const wchar_t* name;
  // Null for a column every schema has.
  INT _TeskDBSchemaInfo::*present;
  const wchar_t* absent;
  void (*read)(OdbcRow& row, int column, Record& record);
};

// The plain reads: the column's value into the field that Path (members
// from the record down) names; a NULL keeps the field's value.
template <auto... Path, typename Record>
void IntegerColumn(OdbcRow& row, int column, Record& record) {
  auto& field = (record.*....*Path);
  field = row.Integer(column, field);
}

template <auto... Path, typename Record>
void ByteColumn(OdbcRow& row, int column, Record& record) {
  auto& field = (record.*....*Path);
  field = row.Byte(column, field);
}

template <auto... Path, typename Record>
void BigIntColumn(OdbcRow& row, int column, Record& record) {
  auto& field = (record.*....*Path);
  field = row.BigInt(column, field);
}

// The same with a fixed value for NULL, where the record's own start value
// is not the column's.
template <INT Default, auto... Path, typename Record>
void IntegerOrColumn(OdbcRow& row, int column, Record& record) {
  (record.*....*Path) = row.Integer(column, Default);
}

template <INT Default, auto... Path, typename Record>
void ByteOrColumn(OdbcRow& row, int column, Record& record) {
  (record.*....*Path) = row.Byte(column, Default);
}

// ", column" for each column, or its literal where the schema lacks it.
template <typename Record>
std::wstring PresetSelectList(std::span<const PresetColumn<Record>> columns, const _TeskDBSchemaInfo& schema) {
  std::wstring list;
  for (const PresetColumn<Record>& column : columns) {
    list += L", ";
    list += !column.present || schema.*column.present ? column.name : column.absent;
  }
  return list;
}

// The columns of PresetSelectList from first, in order; the column after
// the last.
template <typename Record>
int ReadPresetColumns(std::span<const PresetColumn<Record>> columns, OdbcRow& row, int first, Record& record) {
  for (const PresetColumn<Record>& column : columns) column.read(row, first++, record);
  return first;
}
