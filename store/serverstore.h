// A store on a database server: the server file of the data folder and the store laid into the
// server's database.
//
//   store::WriteServerFile(dataFolder, "host=10.0.0.5 port=5432 dbname=selvo_store user=selvo");
//   store::LayServerStore("host=10.0.0.5 dbname=selvo_store user=selvo", dataFolder);
//
// The connection text is libpq's ("key=value ..." or a postgresql:// address). It may name only host,
// port, dbname, user and sslmode: any other key (password, passfile, service ...) is refused with 3029
// and nothing connects, because the server file lies in the shared data folder. Each station's
// password comes from the password file of the user running it (~/.pgpass).
#pragma once

#include <functional>
#include <string>

namespace store {

// Writes <folder>/storeserver.ini: host=, port=, dbname=, user= and sslmode= lines (those the text
// names, CRLF ends), written beside it and moved in whole, replacing one that is there. 3029 for a
// key other than those five, 3001 for a text libpq cannot read, one without dbname, or a value with
// a line break or an edge of blanks (the file could not say it).
void WriteServerFile(const std::string& folder, const std::string& conninfo);

// Lays a store into the existing database the text names (one the user owns and may create schemas
// in): the layer's schemas, tables, indexes, functions and pos_meta, through db::CreateStore; `fill`,
// when given, then fills it through a data folder whose server file names it. Only when all of it is
// done is <folder>/storeserver.ini written. A database that already holds a store is refused with 58
// and left as it is; a folder that holds a store (either kind) with 58 before anything connects. A
// store that was laid but could not be filled is dropped again, and no server file is left.
void LayServerStore(const std::string& conninfo, const std::string& folder,
                    const std::function<void(const std::string& workFolder)>& fill = {});

// Drops what laying a store put in the database the text names: pos_meta, pos_fn and the schema of
// every registered shared database (the citext extension stays). For undoing a store just laid; it
// never looks whether stations use it.
void DropServerStore(const std::string& conninfo);

}  // namespace store
