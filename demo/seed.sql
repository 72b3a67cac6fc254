-- Reference rows of the demo: three countries with their projection systems at the row ids the
-- coordinate conversions know (1 EOV, 13 Lambert II extended, 21 British National Grid), a client, a
-- processor and a 2D processing project in Hungary on EOV, the projection of the demo lines; the project
-- types and codes the project editors are chosen by (2D, 3D, VSP, other), a contractor, a processing
-- type, an instrument, the user groups root, editor and query, and one user. The tables it fills are
-- created here with the program's own layout.
BEGIN;
CREATE TABLE IF NOT EXISTS processors ( 'xid' INTEGER PRIMARY KEY ASC, 'processor' TEXT, 'initials' TEXT);
CREATE TABLE IF NOT EXISTS clients ( 'xid' INTEGER PRIMARY KEY ASC, 'client' TEXT, 'shortname' TEXT, 'clienttype_id' INT, 'country_id' INT);
CREATE TABLE IF NOT EXISTS projects ( 'xid' INTEGER PRIMARY KEY ASC, 'project' TEXT, 'projectnumber1' TEXT, 'projectnumber2' INT, 'year' INT, 'projecttype_id' INT, 'reportnumber' INT, 'country_id' INT, 'client_id' INT, 'processor_id' INT, 'projection_id' INT, 'startDate' INT, 'planDate' INT, 'endDate' INT, 'comment' TEXT, 'status' TEXT);
CREATE TABLE IF NOT EXISTS projections ( 'xid' INTEGER PRIMARY KEY ASC, 'country_id' INT, 'projection' TEXT);
CREATE TABLE IF NOT EXISTS projecttypes ( 'xid' INTEGER PRIMARY KEY ASC, 'projecttype' TEXT);
CREATE TABLE IF NOT EXISTS projectcodes ( 'projectcode' TEXT, 'description' TEXT, 'projecttype_id' INT);
CREATE TABLE IF NOT EXISTS contractors ( 'xid' INTEGER PRIMARY KEY ASC, 'contractor' TEXT);
CREATE TABLE IF NOT EXISTS processingtypes ( 'xid' INTEGER PRIMARY KEY ASC, 'processingtype' TEXT);
CREATE TABLE IF NOT EXISTS instruments ( 'xid' INTEGER PRIMARY KEY ASC, 'instrument' TEXT);
CREATE TABLE IF NOT EXISTS groups ( 'xid' INTEGER PRIMARY KEY ASC, 'csoport' TEXT, 'description' TEXT);
CREATE TABLE IF NOT EXISTS users ( 'fullname' TEXT, 'username' TEXT, 'password' TEXT, 'group_id' INT);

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

-- The first character of a project's code chooses its editor: 2 the 2D, 3 the 3D and V the VSP
-- project editor; any other code opens the editor of other projects.
INSERT INTO projecttypes (xid, projecttype) VALUES
  (1, '2D seismic'),
  (2, '3D seismic'),
  (3, 'VSP'),
  (4, 'Other');

INSERT INTO projectcodes (projectcode, description, projecttype_id) VALUES
  ('2D', '2D seismic processing', 1),
  ('3D', '3D seismic processing', 2),
  ('VSP', 'VSP processing', 3),
  ('OT', 'Other processing', 4);

INSERT INTO contractors (xid, contractor) VALUES
  (1, 'Demo Geophysical Crew');

INSERT INTO processingtypes (xid, processingtype) VALUES
  (1, 'Post-stack migration');

INSERT INTO instruments (xid, instrument) VALUES
  (1, 'Demo recorder');

-- The groups the users window offers; the group window itself only lists them.
INSERT INTO groups (xid, csoport, description) VALUES
  (1, 'root', 'every right'),
  (2, 'editor', 'may change the tables'),
  (3, 'query', 'may only look');

-- No password: one is set by editing the user.
INSERT INTO users (fullname, username, password, group_id) VALUES
  ('Demo User', 'demo', NULL, 2);

-- Start 2024-03-01, plan 2024-06-30, end 2024-06-14. A date is stored as an instant (Unix seconds) and
-- shown as the local day of that instant: each is the local midnight of its day where the demo is made.
INSERT INTO projects (xid, project, projectnumber1, projectnumber2, year, projecttype_id, country_id,
                      client_id, processor_id, projection_id, startDate, planDate, endDate, comment)
VALUES (1, 'Demo 2D survey', '2D-DEMO', 1, 2024, 1, 1, 1, 1, 1,
        CAST(strftime('%s', '2024-03-01', 'utc') AS INTEGER),
        CAST(strftime('%s', '2024-06-30', 'utc') AS INTEGER),
        CAST(strftime('%s', '2024-06-14', 'utc') AS INTEGER),
        'Demo project on EOV');
COMMIT;
