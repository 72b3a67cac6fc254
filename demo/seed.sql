-- Reference rows of the demo: three countries with their projection systems at the row ids the
-- coordinate conversions know (1 EOV, 13 Lambert II extended, 21 British National Grid), a client, a
-- processor and a 2D processing project in Hungary on EOV, the projection of the demo lines. The tables
-- it fills are created here with the program's own layout.
BEGIN;
CREATE TABLE IF NOT EXISTS processors ( 'xid' INTEGER PRIMARY KEY ASC, 'processor' TEXT, 'initials' TEXT);
CREATE TABLE IF NOT EXISTS clients ( 'xid' INTEGER PRIMARY KEY ASC, 'client' TEXT, 'shortname' TEXT, 'clienttype_id' INT, 'country_id' INT);
CREATE TABLE IF NOT EXISTS projects ( 'xid' INTEGER PRIMARY KEY ASC, 'project' TEXT, 'projectnumber1' TEXT, 'projectnumber2' INT, 'year' INT, 'projecttype_id' INT, 'reportnumber' INT, 'country_id' INT, 'client_id' INT, 'processor_id' INT, 'projection_id' INT, 'startDate' INT, 'planDate' INT, 'endDate' INT, 'comment' TEXT, 'status' TEXT);
CREATE TABLE IF NOT EXISTS projections ( 'xid' INTEGER PRIMARY KEY ASC, 'country_id' INT, 'projection' TEXT);

INSERT INTO countries (xid, country, country_code) VALUES
  (1, 'Hungary', 'HU'),
  (2, 'France', 'FR'),
  (3, 'United Kingdom', 'GB');

INSERT INTO projections (xid, country_id, projection) VALUES
  (1, 1, 'EOV'),
  (13, 2, 'L2E'),
  (21, 3, 'British National Grid');

INSERT INTO clients (xid, client, shortname, clienttype_id, country_id) VALUES
  (1, 'Demo Exploration Ltd.', 'DEMO', 1, 1);

INSERT INTO processors (xid, processor, initials) VALUES
  (1, 'Demo Processing Centre', 'DPC');

-- 2024-03-01, 2024-06-30 and 2024-06-14, 00:00 UTC.
INSERT INTO projects (xid, project, projectnumber1, projectnumber2, year, country_id, client_id,
                      processor_id, projection_id, startDate, planDate, endDate, comment)
VALUES (1, 'Demo 2D survey', '2D-DEMO', 1, 2024, 1, 1, 1, 1, 1709251200, 1719705600, 1718323200,
        'Demo project on EOV');
COMMIT;
