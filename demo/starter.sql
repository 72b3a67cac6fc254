-- The starter main database of the demo: one table of the program's built-in layout. A file with at
-- least one table is accepted as a main database; the program creates the other tables at its start.
CREATE TABLE IF NOT EXISTS countries ( 'xid' INTEGER PRIMARY KEY ASC, 'country' TEXT, 'country_code' TEXT);
