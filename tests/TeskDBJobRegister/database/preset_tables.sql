-- The job server's post-action and preset sub-record tables, in
-- PostgreSQL's form (one-byte columns as smallint). Texts are unbounded,
-- so that tests can write what another client might.
DROP TABLE IF EXISTS t_post_action_generic, t_post_action_ftp, t_post_action_filecopy, t_post_action_sorvand,
  t_encoder_post_action_application CASCADE;

CREATE TABLE t_post_action_generic (
  action_id integer,
  action_name text,
  action_comment text,
  action_type smallint,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1
);
CREATE TABLE t_post_action_ftp (LIKE t_post_action_generic INCLUDING ALL);
CREATE TABLE t_post_action_filecopy (LIKE t_post_action_generic INCLUDING ALL);
CREATE TABLE t_post_action_sorvand (LIKE t_post_action_generic INCLUDING ALL);

CREATE TABLE t_encoder_post_action_application (
  post_action_table smallint,
  post_action_id integer,
  encoder_table smallint NOT NULL,
  encoder_id integer NOT NULL,
  action_index integer NOT NULL
);
