-- Shared by the headless Ardour sessions (tests/ardour/session.lua, tests/lv2/ardour_session.lua): "|"
-- lists, PASS/FAIL lines, a control input's value, and one step of a session's check.
--
-- A check is four steps, each its own ardour7-lua process that renders once, the session saved and
-- loaded between them:
--   create  a session with a "Tape" track and the plug-in on it, its table checked, the hiss set quiet;
--           saved, then the quiet render
--   loud    loaded, the hiss set loud, the loud render
--   state   loaded, the distinctive state on every control input; saved, then "before-save"
--   reload  loaded, every control input checked against the saved state, then "after-load"
-- The mode "bare" runs the same step on a track without the plug-in: what Ardour does by itself, to
-- tell a crash of its own from one of ours. The last line of a step that got through is "DONE STEP",
-- or "DONE STEP halt" when the session cannot go on (no session, no plug-in).
--
-- Load with dofile and call with the edition's name and the session folder, then lib.step with the
-- check's own parts.

return function(edition, dir)
	local lib = {}
	local render_frames = 96000 -- two seconds at 48 kHz

	function lib.split(text)
		local list = {}
		for item in string.gmatch(text, "[^|]+") do list[#list + 1] = item end
		return list
	end

	function lib.result(ok, what)
		print((ok and "PASS " or "FAIL ") .. edition .. ": " .. what)
		return ok
	end

	-- The value of the control input at position i (Ardour counts control inputs only here).
	function lib.param(proc, i)
		local ok = false
		return ARDOUR.LuaAPI.get_processor_param(proc, i, ok)
	end

	-- Two seconds of the track through the plug-in (the processor `proc`; in bare mode none) with
	-- Ardour's bounce, which renders in this thread: Ardour's exporter corrupts its own heap now and
	-- then, also with no plug-in on the track. Prints "RENDER TAG LEFT|RIGHT" (the two mono files).
	local function render(session, proc, tag)
		local track = session:route_by_name("Tape"):to_track()
		local region = track:bounce_range(0, render_frames, ARDOUR.InterThreadInfo(), proc, not proc:isnil(), tag, false)
		track = nil
		if not lib.result(not region:isnil(), "rendered " .. tag) then return end
		local files = {}
		for c = 0, 1 do files[#files + 1] = region:source(c):to_filesource():path() end
		region = nil
		print("RENDER " .. tag .. " " .. table.concat(files, "|"))
	end

	local function save(session)
		lib.result(session:save_state("", false, false, false, false, false) == 0, "session saved")
	end

	-- The plug-in on the loaded session's "Tape" track, or nil after a FAIL line.
	local function restored_plugin(session)
		local route = session:route_by_name("Tape")
		local proc = route:isnil() and ARDOUR.LuaAPI.nil_proc() or route:nth_plugin(0)
		if not lib.result(not proc:isnil(), "the plug-in is back on its track") then return nil end
		return proc
	end

	-- check: snapshot (the session's name), count (control inputs), make(session) (the processor or
	-- nil after a FAIL line), inspect(proc) (the table as the host shows it), quiet(proc), loud(proc),
	-- quiet_tag, loud_tag, state_value(i), close(value, saved), restored (what the reload checks).
	local steps = {}
	local halted = false
	local function halt(opened)
		halted = true
		return opened
	end

	function steps.create(c, bare)
		local session = create_session(dir, c.snapshot, 48000)
		if not lib.result(session ~= nil, "headless session created on the dummy back-end") then return halt(false) end
		local track = session:new_audio_track(2, 2, nil, 1, "Tape", ARDOUR.PresentationInfo.max_order,
			ARDOUR.TrackMode.Normal, true):front()
		local proc = ARDOUR.LuaAPI.nil_proc()
		if not bare then
			proc = c.make(session)
			if proc == nil then return halt(true) end
			lib.result(track:add_processor_by_index(proc, 0, nil, true) == 0, "plug-in inserted on a stereo track")
			c.inspect(proc)
			c.quiet(proc)
		end
		track = nil
		save(session)
		render(session, proc, c.quiet_tag)
		return true
	end

	function steps.loud(c, bare)
		local session = load_session(dir, c.snapshot)
		if not lib.result(session ~= nil, "saved session loaded again for step " .. c.step) then return halt(false) end
		local proc = bare and ARDOUR.LuaAPI.nil_proc() or restored_plugin(session)
		if proc == nil then return halt(true) end
		if not bare then c.loud(proc) end
		render(session, proc, c.loud_tag)
		return true
	end

	function steps.state(c, bare)
		local session = load_session(dir, c.snapshot)
		if not lib.result(session ~= nil, "saved session loaded again for step " .. c.step) then return halt(false) end
		local proc = bare and ARDOUR.LuaAPI.nil_proc() or restored_plugin(session)
		if proc == nil then return halt(true) end
		if not bare then
			for i = 0, c.count - 1 do ARDOUR.LuaAPI.set_processor_param(proc, i, c.state_value(i)) end
		end
		save(session)
		render(session, proc, "before-save")
		return true
	end

	function steps.reload(c, bare)
		local session = load_session(dir, c.snapshot)
		if not lib.result(session ~= nil, "saved session loaded again for step " .. c.step) then return halt(false) end
		local proc = bare and ARDOUR.LuaAPI.nil_proc() or restored_plugin(session)
		if proc == nil then return halt(true) end
		if not bare then
			local ok, wrong = true, ""
			for i = 0, c.count - 1 do
				local value, expected = lib.param(proc, i), c.state_value(i)
				if not c.close(value, expected) then
					ok = false
					wrong = wrong .. string.format(" [%d: %g, saved %g]", i, value, expected)
				end
			end
			lib.result(ok, c.restored .. ": " .. c.count .. " values" .. wrong)
		end
		render(session, proc, "after-load")
		return true
	end

	-- Runs step `name` ("plugin" or "bare" mode). The step's work runs in a function of its own and the
	-- collector runs before the session is closed: a reference Lua still held to a route or plug-in
	-- would otherwise outlive its session.
	function lib.step(name, mode, c)
		local run = steps[name]
		if run == nil or (mode ~= "plugin" and mode ~= "bare") then
			print("FAIL " .. edition .. ": unknown step " .. tostring(name) .. " " .. tostring(mode))
			return
		end
		c.step = name
		local opened = run(c, mode == "bare")
		collectgarbage()
		collectgarbage()
		if opened then close_session() end
		print("DONE " .. name .. (halted and " halt" or ""))
	end

	return lib
end
