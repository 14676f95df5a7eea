-- The job server's tables that jobs are registered in, as the newest
-- schema has them, in PostgreSQL's form (one-byte columns as smallint).
DROP TABLE IF EXISTS t_version, t_job, t_queue, t_source_filter, t_source_file, t_composite,
  t_composite_application, t_still, t_still_application, t_net_connection, t_net_connection_application,
  t_post_action_application, t_sorvand_registration, t_source_relational_file, t_encoder_group,
  t_encoder_group_application CASCADE;

CREATE TABLE t_version (major integer NOT NULL, minor integer NOT NULL, revision integer NOT NULL);
INSERT INTO t_version VALUES (1, 15, 2);

CREATE TABLE t_job (
  job_id serial PRIMARY KEY,
  job_name varchar(1024) NOT NULL,
  job_comment varchar(1024) NOT NULL,
  job_user_data varchar(1024) NOT NULL,
  encoder_table smallint NOT NULL,
  encoder_id integer NOT NULL,
  dest_file_path varchar(1024) NOT NULL,
  dest_file_overwrite smallint NOT NULL,
  registration_from_addr varchar(1024)
);

CREATE TABLE t_queue (
  queue_id serial PRIMARY KEY,
  job_id integer NOT NULL REFERENCES t_job,
  job_priority integer NOT NULL
);

CREATE TABLE t_source_filter (
  source_filter_id serial PRIMARY KEY,
  filter_name varchar(256) NOT NULL,
  filter_comment varchar(1024) NOT NULL,
  use_audio_channel_mapping smallint NOT NULL,
  audio_channel_mapping varchar(64) NOT NULL,
  use_crop smallint NOT NULL DEFAULT 0,
  crop_left integer NOT NULL DEFAULT -1,
  crop_top integer NOT NULL DEFAULT -1,
  crop_right integer NOT NULL DEFAULT -1,
  crop_bottom integer NOT NULL DEFAULT -1,
  crop_fit smallint NOT NULL DEFAULT 1
);

CREATE TABLE t_source_file (
  file_id serial PRIMARY KEY,
  job_id integer NOT NULL REFERENCES t_job,
  file_path varchar(260) NOT NULL,
  file_index integer NOT NULL,
  in_time_27MHz bigint NOT NULL,
  out_time_27MHz bigint NOT NULL,
  source_filter_id integer NOT NULL
);

CREATE TABLE t_composite (
  composite_id serial PRIMARY KEY,
  composite_name varchar(260) NOT NULL,
  composite_comment varchar(1024) NOT NULL,
  file_path varchar(1024) NOT NULL,
  pos_x integer NOT NULL,
  pos_y integer NOT NULL,
  width integer NOT NULL,
  height integer NOT NULL,
  fit smallint NOT NULL,
  opacity smallint NOT NULL,
  timing smallint NOT NULL DEFAULT 0,
  in_time_27MHz bigint NOT NULL,
  out_time_27MHz bigint NOT NULL
);

CREATE TABLE t_composite_application (
  file_id integer NOT NULL REFERENCES t_source_file,
  composite_id integer NOT NULL REFERENCES t_composite,
  layer_index integer NOT NULL
);

CREATE TABLE t_still (
  still_id serial PRIMARY KEY,
  still_name varchar(260) NOT NULL,
  still_comment varchar(1024) NOT NULL,
  file_path varchar(1024) NOT NULL,
  width integer NOT NULL,
  height integer NOT NULL,
  filter smallint NOT NULL,
  offset_time_27MHz bigint NOT NULL,
  span_time_27MHz bigint NOT NULL
);

CREATE TABLE t_still_application (
  file_id integer NOT NULL REFERENCES t_source_file,
  still_id integer NOT NULL REFERENCES t_still
);

CREATE TABLE t_post_action_application (
  job_id integer NOT NULL REFERENCES t_job,
  post_action_table smallint NOT NULL,
  post_action_id integer NOT NULL,
  action_index integer NOT NULL
);

CREATE TABLE t_net_connection (
  net_connection_id serial PRIMARY KEY,
  connection_name varchar(1024) NOT NULL,
  connection_comment varchar(1024) NOT NULL,
  hostname varchar(1024) NOT NULL,
  username varchar(1024) NOT NULL,
  password varchar(2048) NOT NULL
);

CREATE TABLE t_net_connection_application (
  job_id integer NOT NULL REFERENCES t_job,
  net_connection_id integer NOT NULL
);

CREATE TABLE t_sorvand_registration (
  job_id integer NOT NULL REFERENCES t_job,
  hdx_file_path varchar(1024) NOT NULL,
  rec_id varchar(1024) NOT NULL,
  server_addr varchar(1024) NOT NULL,
  user_code varchar(1024) NOT NULL,
  ticket varchar(1024) NOT NULL,
  additional_option varchar(1024) NOT NULL
);

CREATE TABLE t_source_relational_file (
  job_id integer NOT NULL REFERENCES t_job,
  file_path varchar(1024) NOT NULL,
  use_file_copy integer NOT NULL,
  file_index integer NOT NULL
);

CREATE TABLE t_encoder_group (
  encoder_group_id integer,
  encoder_group_name text,
  encoder_group_comment text,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1
);

CREATE TABLE t_encoder_group_application (
  encoder_group_id integer,
  encoder_table smallint,
  encoder_id integer
);
