-- What an older job server schema lacks of the newest one: the job's
-- origin address, composite timing, source crop and preset groups.
ALTER TABLE t_job DROP COLUMN registration_from_addr;
ALTER TABLE t_composite DROP COLUMN timing;
ALTER TABLE t_source_filter DROP COLUMN use_crop, DROP COLUMN crop_left, DROP COLUMN crop_top,
  DROP COLUMN crop_right, DROP COLUMN crop_bottom, DROP COLUMN crop_fit;
DROP TABLE t_encoder_group, t_encoder_group_application;
