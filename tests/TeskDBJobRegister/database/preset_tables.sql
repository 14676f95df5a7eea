-- The job server's post-action and preset sub-record tables, in
-- PostgreSQL's form (one-byte columns as smallint). Texts are unbounded,
-- so that tests can write what another client might.
DROP TABLE IF EXISTS t_post_action_generic, t_post_action_ftp, t_post_action_filecopy, t_post_action_sorvand,
  t_encoder_post_action_application, t_watermark, t_composite, t_thumbnail, t_image_process_pipeline,
  t_image_processor_enhancement, t_image_manipulator_plugin, t_image_manipulator_plugin_application, t_encoder_dvd_iso, t_encoder_dummy,
  t_encoder_still, t_encoder_sequence_still, t_encoder_still_image, t_encoder_mp4_remux,
  t_encoder_mpts_partial_copy, t_encoder_aac_m4a, t_encoder_pcm_wave,
  t_encoder_avc_aac_mp4, t_encoder_avc_aac_mpts, t_encoder_hevc_aac_mp4, t_encoder_hevc_aac_mpts,
  t_encoder_m2v_aac_mpts, t_encoder_av1_aac_mp4, t_encoder_m2v_mpa_m2ps, t_encoder_vp9_opus_webm, t_encoder_wmv,
  t_encoder_mjpeg_pcm_avi, t_encoder_vfw_pcm_avi CASCADE;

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

CREATE TABLE t_composite (
  composite_id integer PRIMARY KEY,
  file_path text,
  pos_x integer,
  pos_y integer,
  width integer,
  height integer,
  fit smallint,
  opacity smallint
);

CREATE TABLE t_watermark (
  watermark_id integer NOT NULL,
  net_connection_id integer,
  composite_id integer
);

CREATE TABLE t_thumbnail (
  thumbnail_id integer NOT NULL,
  file_dest_type smallint,
  dest_folder_path text,
  dest_net_connection_id integer,
  width integer,
  height integer,
  dar_conversion smallint,
  pos_time_27MHz bigint,
  span_time_27MHz bigint,
  registration_date timestamp DEFAULT now()
);

CREATE TABLE t_image_process_pipeline (
  image_process_id integer NOT NULL,
  stage_id integer NOT NULL,
  image_processor_table smallint,
  image_processor_id integer
);

CREATE TABLE t_image_processor_enhancement (
  image_processor_id integer NOT NULL,
  use_gpu smallint, use_band_pass smallint, global_contrast smallint, local_contrast smallint,
  detail_signal smallint, bias smallint, saturation_gain smallint, alpha_blending smallint, alpha_gain smallint,
  global_sigma double precision, local_sigma double precision, detail_sigma double precision
);

CREATE TABLE t_image_manipulator_plugin (
  image_manipulator_id integer PRIMARY KEY,
  plugin_module text,
  plugin_param_text text
);

CREATE TABLE t_image_manipulator_plugin_application (
  preset_id integer NOT NULL,
  encoder_table smallint NOT NULL,
  encoder_id integer NOT NULL,
  apply_index integer NOT NULL
);

CREATE TABLE t_encoder_dvd_iso (
  encoder_id integer,
  encoder_name text,
  encoder_comment text,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1,
  video_standard smallint,
  video_use_vbr smallint,
  video_bitrate integer,
  video_max_bitrate integer,
  audio_codec_type smallint,
  audio_bitrate integer,
  dvd_layer smallint,
  volume_label text,
  file_dest_folder text,
  file_dest_net_connection_id integer,
  file_ext text,
  use_encoder_preset_post_action smallint
);

CREATE TABLE t_encoder_dummy (
  encoder_id integer,
  encoder_name text,
  encoder_comment text,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1,
  use_file_copy smallint,
  file_dest_folder text,
  file_dest_net_connection_id integer,
  use_encoder_preset_post_action smallint
);

CREATE TABLE t_encoder_still (
  encoder_id integer,
  encoder_name text,
  encoder_comment text,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1,
  width integer,
  height integer,
  still_image_codec smallint,
  watermark_id integer,
  thumbnail_id integer,
  image_process_id integer,
  file_dest_folder text,
  file_dest_net_connection_id integer,
  file_ext text
);

CREATE TABLE t_encoder_sequence_still (
  encoder_id integer,
  encoder_name text,
  encoder_comment text,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1,
  width integer,
  height integer,
  field_order integer,
  still_image_codec smallint,
  image_quality integer,
  jpeg_subsampling smallint,
  use_alpha smallint,
  bit_depth_per_color smallint,
  use_lossless smallint,
  watermark_id integer,
  thumbnail_id integer,
  file_dest_folder text,
  file_dest_net_connection_id integer,
  file_ext text,
  use_encoder_preset_post_action smallint,
  convert_video_range_full smallint,
  video_range_full smallint,
  convert_color_description smallint,
  color_primaries smallint,
  transfer_characteristics smallint,
  matrix_coefficients smallint,
  burn_in_timecodes smallint,
  timecode_pos smallint,
  timecode_generator smallint,
  timecode_regen_offset_27MHz bigint,
  timecode_drop_frame smallint,
  file_name_template text
);

CREATE TABLE t_encoder_still_image (LIKE t_encoder_sequence_still INCLUDING DEFAULTS);
ALTER TABLE t_encoder_still_image DROP COLUMN burn_in_timecodes, DROP COLUMN timecode_pos,
  DROP COLUMN timecode_generator, DROP COLUMN timecode_regen_offset_27MHz, DROP COLUMN timecode_drop_frame;

CREATE TABLE t_encoder_mp4_remux (
  encoder_id integer,
  encoder_name text,
  encoder_comment text,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1,
  audio_level_db_x10 integer,
  audio_channels integer,
  audio_samples_per_sec integer,
  audio_bits_per_sample integer,
  use_audio_channel_mapping smallint,
  audio_channel_mapping text,
  audio_fade_in_msec integer,
  audio_fade_out_msec integer,
  audio_level_control_mode smallint,
  audio_target_loudness_lufs_x10 integer,
  audio_normalize_peak_dbfs_x10 integer,
  remove_audio_stream smallint,
  multiplexer_type smallint,
  use_source_timestamp smallint,
  file_reader_type smallint,
  fast_start_moov smallint,
  work_folder_path text,
  file_split_size_mb integer,
  file_split_duration_sec integer,
  file_dest_folder text,
  file_dest_net_connection_id integer,
  file_ext text,
  use_encoder_preset_post_action smallint,
  file_name_template text
);

CREATE TABLE t_encoder_mpts_partial_copy (LIKE t_encoder_mp4_remux INCLUDING DEFAULTS);
ALTER TABLE t_encoder_mpts_partial_copy DROP COLUMN multiplexer_type, DROP COLUMN use_source_timestamp,
  DROP COLUMN file_reader_type, DROP COLUMN fast_start_moov, DROP COLUMN work_folder_path,
  ADD COLUMN force_remux smallint, ADD COLUMN container_use_vbr smallint;

CREATE TABLE t_encoder_aac_m4a (
  encoder_id integer,
  encoder_name text,
  encoder_comment text,
  display_priority integer,
  enable smallint NOT NULL DEFAULT 1,
  audio_channels integer,
  audio_samples_per_sec integer,
  audio_bits_per_sample integer,
  audio_level_db_x10 integer,
  use_audio_channel_mapping smallint,
  audio_channel_mapping text,
  audio_fade_in_msec integer,
  audio_fade_out_msec integer,
  audio_level_control_mode smallint,
  audio_target_loudness_lufs_x10 integer,
  audio_normalize_peak_dbfs_x10 integer,
  audio_bitrate integer,
  audio_aac_profile smallint,
  audio_aac_stereo_mode smallint,
  fast_start_moov smallint,
  work_folder_path text,
  file_split_size_mb integer,
  file_split_duration_sec integer,
  file_dest_folder text,
  file_dest_net_connection_id integer,
  file_ext text,
  use_encoder_preset_post_action smallint,
  file_name_template text
);

CREATE TABLE t_encoder_pcm_wave (LIKE t_encoder_aac_m4a INCLUDING DEFAULTS);
ALTER TABLE t_encoder_pcm_wave DROP COLUMN audio_bitrate, DROP COLUMN audio_aac_profile,
  DROP COLUMN audio_aac_stereo_mode, DROP COLUMN fast_start_moov, DROP COLUMN work_folder_path;

CREATE TABLE t_encoder_avc_aac_mp4 (
  encoder_id integer, encoder_name text, encoder_comment text, display_priority integer,
  enable smallint NOT NULL DEFAULT 1, width integer, height integer, dar_x integer, dar_y integer,
  dar_conversion smallint, field_order integer, frame_rate_numerator integer, frame_rate_denominator integer,
  video_use_vbr smallint, video_bitrate integer, video_max_bitrate integer, video_cqp integer,
  video_bitdepth integer, video_slice_num integer, video_profile smallint, video_level smallint,
  video_use_d3d_allocator smallint, video_use_gpu_encode smallint, video_encode_quality smallint,
  video_use_cavlc smallint, video_range_full smallint, video_gop_num integer, convert_video_range_full smallint,
  convert_color_description smallint, color_primaries smallint, transfer_characteristics smallint,
  matrix_coefficients smallint, audio_channels integer, audio_samples_per_sec integer,
  audio_bits_per_sample integer, audio_level_db_x10 integer, use_audio_channel_mapping smallint,
  audio_channel_mapping text, audio_fade_in_msec integer, audio_fade_out_msec integer,
  audio_level_control_mode smallint, audio_target_loudness_lufs_x10 integer,
  audio_normalize_peak_dbfs_x10 integer, remove_audio_stream smallint, audio_bitrate integer,
  audio_aac_profile smallint, audio_aac_stereo_mode smallint, watermark_id integer, thumbnail_id integer,
  fast_start_moov smallint, work_folder_path text, file_split_size_mb integer, file_split_duration_sec integer,
  file_dest_folder text, file_dest_net_connection_id integer, file_ext text,
  use_encoder_preset_post_action smallint, burn_in_timecodes smallint, timecode_pos smallint,
  timecode_generator smallint, timecode_regen_offset_27MHz bigint, timecode_drop_frame smallint,
  file_name_template text
);

CREATE TABLE t_encoder_avc_aac_mpts (LIKE t_encoder_avc_aac_mp4 INCLUDING DEFAULTS);
ALTER TABLE t_encoder_avc_aac_mpts DROP COLUMN fast_start_moov, DROP COLUMN work_folder_path,
  ADD COLUMN container_use_vbr smallint;

CREATE TABLE t_encoder_hevc_aac_mp4 (LIKE t_encoder_avc_aac_mp4 INCLUDING DEFAULTS);
ALTER TABLE t_encoder_hevc_aac_mp4 DROP COLUMN video_use_cavlc;
CREATE TABLE t_encoder_hevc_aac_mpts (LIKE t_encoder_avc_aac_mpts INCLUDING DEFAULTS);
ALTER TABLE t_encoder_hevc_aac_mpts DROP COLUMN video_use_cavlc;
CREATE TABLE t_encoder_m2v_aac_mpts (LIKE t_encoder_hevc_aac_mpts INCLUDING DEFAULTS);
CREATE TABLE t_encoder_av1_aac_mp4 (LIKE t_encoder_hevc_aac_mp4 INCLUDING DEFAULTS);

CREATE TABLE t_encoder_m2v_mpa_m2ps (LIKE t_encoder_hevc_aac_mpts INCLUDING DEFAULTS);
ALTER TABLE t_encoder_m2v_mpa_m2ps DROP COLUMN audio_aac_profile, DROP COLUMN audio_aac_stereo_mode,
  DROP COLUMN container_use_vbr;

CREATE TABLE t_encoder_vp9_opus_webm (LIKE t_encoder_m2v_mpa_m2ps INCLUDING DEFAULTS);
ALTER TABLE t_encoder_vp9_opus_webm DROP COLUMN video_slice_num;

-- The picture columns without rate control, audio, sub-records, files and
-- time codes that the Windows Media and AVI tables share.
CREATE TABLE t_encoder_wmv (LIKE t_encoder_m2v_mpa_m2ps INCLUDING DEFAULTS);
ALTER TABLE t_encoder_wmv DROP COLUMN video_use_vbr, DROP COLUMN video_max_bitrate, DROP COLUMN video_cqp,
  DROP COLUMN video_bitdepth, DROP COLUMN video_slice_num, DROP COLUMN video_profile, DROP COLUMN video_level,
  DROP COLUMN video_use_d3d_allocator, DROP COLUMN video_use_gpu_encode, DROP COLUMN video_gop_num,
  ADD COLUMN video_use_wvc1 smallint, ADD COLUMN video_use_quality_based_vbr smallint,
  ADD COLUMN video_vbr_quality smallint, ADD COLUMN video_key_frame integer;

CREATE TABLE t_encoder_mjpeg_pcm_avi (LIKE t_encoder_m2v_mpa_m2ps INCLUDING DEFAULTS);
ALTER TABLE t_encoder_mjpeg_pcm_avi DROP COLUMN video_use_vbr, DROP COLUMN video_bitrate,
  DROP COLUMN video_max_bitrate, DROP COLUMN video_cqp, DROP COLUMN video_bitdepth, DROP COLUMN video_slice_num,
  DROP COLUMN video_profile, DROP COLUMN video_level, DROP COLUMN video_gop_num, DROP COLUMN audio_bitrate;

CREATE TABLE t_encoder_vfw_pcm_avi (LIKE t_encoder_mjpeg_pcm_avi INCLUDING DEFAULTS);
ALTER TABLE t_encoder_vfw_pcm_avi DROP COLUMN video_use_d3d_allocator, DROP COLUMN video_use_gpu_encode,
  DROP COLUMN video_encode_quality, ADD COLUMN video_codec_type smallint;
