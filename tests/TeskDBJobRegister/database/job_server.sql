-- The tables of the job server's database that the job database library
-- writes and reads, in PostgreSQL's form.
CREATE TABLE t_log (
  log_id bigserial PRIMARY KEY,
  queue_id integer NOT NULL,
  log_type integer NOT NULL,
  log_msg text NOT NULL,
  registration_date timestamp(6) NOT NULL
);

CREATE TABLE t_common_setting (
  setting_key integer PRIMARY KEY,
  value1 varchar(2000),
  value2 varchar(2000),
  value3 varchar(2000),
  value4 varchar(2000),
  description varchar(400)
);
