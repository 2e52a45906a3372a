-- Shared by the headless Ardour sessions (tests/ardour/session.lua, tests/lv2/ardour_session.lua):
-- "|" lists, PASS/FAIL lines, a control input's value, exports, saving a state and checking it after
-- the reload, and running one session's work.
-- Load with dofile and call with the edition's name, the session folder and the export preset's id.

return function(edition, dir, preset)
	local lib = {}
	local export_frames = 96000 -- two seconds at 48 kHz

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

	-- Each export gets an exporter of its own, released before the next is made: two of Ardour's simple
	-- exporters alive in one session, or one used twice, corrupt its export state.
	function lib.export(session, tag)
		local e = session:simple_export()
		e:set_name(tag)
		e:set_folder(dir .. "/out")
		e:set_range(0, export_frames)
		local ok = e:set_preset(preset) and e:check_outputs() and e:run_export()
		e = nil
		collectgarbage()
		collectgarbage()
		if lib.result(ok, "exported " .. tag) then print("EXPORT " .. tag .. " " .. dir .. "/out/" .. tag .. ".wav") end
	end

	-- Each session's work runs in a function of its own and the collector runs before the session is
	-- closed: a reference Lua still held to a route or plug-in would otherwise outlive its session.
	function lib.run(step)
		local opened = step()
		collectgarbage()
		collectgarbage()
		if opened then close_session() end
		return opened
	end

	-- The distinctive state on every control input, exported and saved with the session.
	function lib.save_state(session, proc, count, state_value)
		for i = 0, count - 1 do ARDOUR.LuaAPI.set_processor_param(proc, i, state_value(i)) end
		lib.export(session, "before-save")
		lib.result(session:save_state("", false, false, false, false, false) == 0, "session saved")
	end

	-- The saved session loaded again: the plug-in back on its "Tape" track with every control input as
	-- saved (close(value, saved) judges one), then one more export.
	function lib.check_reload(snapshot, count, state_value, close, what)
		local session = load_session(dir, snapshot)
		if not lib.result(session ~= nil, "saved session loaded again") then return false end
		local route = session:route_by_name("Tape")
		local restored = route:isnil() and ARDOUR.LuaAPI.nil_proc() or route:nth_plugin(0)
		if not lib.result(not restored:isnil(), "the plug-in is back on its track") then return true end
		local ok, wrong = true, ""
		for i = 0, count - 1 do
			local value, expected = lib.param(restored, i), state_value(i)
			if not close(value, expected) then
				ok = false
				wrong = wrong .. string.format(" [%d: %g, saved %g]", i, value, expected)
			end
		end
		lib.result(ok, what .. ": " .. count .. " values" .. wrong)
		lib.export(session, "after-load")
		return true
	end

	return lib
end
