// The catalogue's tables and the rows a new catalogue starts with.
#pragma once

#include <string>
#include <vector>

// The CREATE TABLE statements, in creation order.
const std::vector<std::string>& SchemaStatements();

// Creates the seven tables in the open (new) database and adds the settings row,
// the default code lists and the tips. 0, or -1 when a table could not be created
// (the statement has been reported).
int CreateSchema();

// The Category_ID of "Undefined", inserted again when it is missing; -1 on failure.
int GetUndefinedCategoryId();
