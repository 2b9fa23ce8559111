-- Rows the shipped database starts with. Run once, after schema.sql, by the database maker.

-- The two system items of the category tree. The programs find them by these ids (and the
-- trash box also by pid 0, NoteType 1, Memo 'TrashBox'), so the ids are given explicitly.
INSERT INTO CardType (id, pid, caption, orderid, NoteType, Memo) VALUES (1, 0, 'All Cards', 0, 1, 'All');
INSERT INTO CardType (id, pid, caption, orderid, NoteType, Memo) VALUES (2, 0, 'Trash Box', 1, 1, 'TrashBox');

-- Lookup lists, in the order their drop-down lists show them.
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Chairman', 1);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('President', 2);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('CEO', 3);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('General Manager', 4);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Director', 5);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Manager', 6);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Sales Manager', 7);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Sales Representative', 8);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Engineer', 9);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Consultant', 10);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Accountant', 11);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Assistant', 12);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Secretary', 13);
INSERT INTO TitleType (Title_Name, Code_order) VALUES ('Other', 14);

INSERT INTO ImpLevel (ImpLevel_Name, Code_Order) VALUES ('Very High', 1);
INSERT INTO ImpLevel (ImpLevel_Name, Code_Order) VALUES ('High', 2);
INSERT INTO ImpLevel (ImpLevel_Name, Code_Order) VALUES ('Normal', 3);
INSERT INTO ImpLevel (ImpLevel_Name, Code_Order) VALUES ('Low', 4);

INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Personal Meeting', 1);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Trade Show', 2);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Conference', 3);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Referral', 4);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Website', 5);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('E-mail', 6);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Phone', 7);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Advertisement', 8);
INSERT INTO InfoFromType (InfoFrom_Name, Code_order) VALUES ('Other', 9);

-- "Meeting" comes first: it is what a new contact note starts with.
INSERT INTO ActionType (Action_Name, Code_order) VALUES ('Meeting', 1);
INSERT INTO ActionType (Action_Name, Code_order) VALUES ('Phone Call', 2);
INSERT INTO ActionType (Action_Name, Code_order) VALUES ('E-mail', 3);
INSERT INTO ActionType (Action_Name, Code_order) VALUES ('Visit', 4);
INSERT INTO ActionType (Action_Name, Code_order) VALUES ('Letter', 5);
INSERT INTO ActionType (Action_Name, Code_order) VALUES ('Fax', 6);
INSERT INTO ActionType (Action_Name, Code_order) VALUES ('Other', 7);

-- Spreadsheet import pairings (RecType 0), one per importable card column. The source heading
-- is matched exactly against row 1 of the worksheet; a heading the workbook lacks is simply
-- skipped, so every pairing can be offered ready-made. The headings are the card list's
-- column captions, except that the company names use plain "Company" words, since the list's
-- "Full Name" would be read as a person's name. Card ID and the composed full name are
-- offered without a source: card numbers from another file would clash with ours, and the
-- card editor rebuilds FullName from the first and last name anyway.
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Card ID', 'Card_ID', '', '', 1, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('First Name', 'Firstname', 'First Name', 'First Name', 2, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Last Name', 'LastName', 'Last Name', 'Last Name', 3, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Nick Name', 'NickName', 'Nick Name', 'Nick Name', 4, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Full Name (Person)', 'FullName', '', '', 5, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Company Short Name', 'CompanyName0', 'Company', 'Company', 6, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Company Full Name', 'CompanyName1', 'Company Full Name', 'Company Full Name', 7, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Company Address', 'CompanyADD0', 'Company Address', 'Company Address', 8, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Second Address', 'CompanyADD1', 'Second Address', 'Second Address', 9, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Postal Code', 'Zipcode0', 'Postal Code', 'Postal Code', 10, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Position', 'TitleID', 'Position', 'Position', 11, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Tel 1', 'Tel0', 'Tel 1', 'Tel 1', 12, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Tel 2', 'Tel1', 'Tel 2', 'Tel 2', 13, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Mobile', 'MobileNo', 'Mobile', 'Mobile', 14, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Fax 1', 'Fax0', 'Fax 1', 'Fax 1', 15, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Fax 2', 'Fax1', 'Fax 2', 'Fax 2', 16, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Email 1', 'Email0', 'Email 1', 'Email 1', 17, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Email 2', 'Email1', 'Email 2', 'Email 2', 18, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Website', 'Website', 'Website', 'Website', 19, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('MSN', 'Msn', 'MSN', 'MSN', 20, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('ICQ', 'ICQ', 'ICQ', 'ICQ', 21, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('AIM', 'AIM', 'AIM', 'AIM', 22, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('QQ', 'QQ', 'QQ', 'QQ', 23, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Other Contact', 'Other', 'Other Contact', 'Other Contact', 24, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Birthday', 'Birthday', 'Birthday', 'Birthday', 25, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Notes', 'Memo', 'Notes', 'Notes', 26, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Importance Level', 'ImportanceLevel', 'Importance Level', 'Importance Level', 27, 0);
INSERT INTO ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) VALUES ('Info From', 'InfoFrom', 'Info From', 'Info From', 28, 0);

-- Time-of-day greetings (DayType 0). The banner picks one line of the current band at random.
-- Band 10: 23:00 to 01:59.
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('It''s getting late. Don''t forget to get some rest!', 10, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Burning the midnight oil? Tomorrow is another day.', 10, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good night! Time to call it a day.', 10, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Working late? Take care of yourself.', 10, 0);
-- Band 20: 02:00 to 05:59.
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Still up? The sun will rise soon.', 20, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('You''re up very early. Take it easy!', 20, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('The early bird catches the worm. Have a calm start!', 20, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('A quiet hour before dawn. A good time for planning.', 20, 0);
-- Band 30: 06:00 to 11:59.
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good morning!', 30, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good morning! Have a great day.', 30, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good morning! A fine day to make new contacts.', 30, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Morning! Start the day with a cup of coffee.', 30, 0);
-- Band 40: 12:00 to 12:59.
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good noon! Time for lunch.', 40, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Enjoy your lunch break!', 40, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('It''s noon. Take a short break and recharge.', 40, 0);
-- Band 50: 13:00 to 17:59.
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good afternoon!', 50, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good afternoon! Keep up the good work.', 50, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good afternoon! A good time to follow up on your contacts.', 50, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Feeling tired? How about a cup of tea?', 50, 0);
-- Band 60: 18:00 to 22:59.
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good evening!', 60, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Good evening! Time to relax.', 60, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('Have a pleasant evening!', 60, 0);
INSERT INTO Greeting (Caption, Ctype, DayType) VALUES ('The day''s work is done. Enjoy your evening!', 60, 0);

-- Fixed-date greeting days (DayType 1). The caption is the whole banner line, so it names
-- the day itself.
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is New Year''s Day. Happy New Year!', 0, 1, 'New Year''s Day', 1, 1);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Valentine''s Day. Happy Valentine''s Day!', 0, 1, 'Valentine''s Day', 2, 14);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is International Women''s Day.', 0, 1, 'International Women''s Day', 3, 8);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is St. Patrick''s Day. Happy St. Patrick''s Day!', 0, 1, 'St. Patrick''s Day', 3, 17);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is April Fools'' Day. Don''t believe everything you hear!', 0, 1, 'April Fools'' Day', 4, 1);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Earth Day.', 0, 1, 'Earth Day', 4, 22);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is May Day. Happy International Workers'' Day!', 0, 1, 'May Day', 5, 1);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Independence Day (USA). Happy Fourth of July!', 0, 1, 'Independence Day', 7, 4);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Halloween. Trick or treat!', 0, 1, 'Halloween', 10, 31);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Veterans Day.', 0, 1, 'Veterans Day', 11, 11);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Christmas Eve. Season''s greetings!', 0, 1, 'Christmas Eve', 12, 24);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Christmas Day. Merry Christmas!', 0, 1, 'Christmas Day', 12, 25);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is Boxing Day.', 0, 1, 'Boxing Day', 12, 26);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, DayofMonth) VALUES ('Today is New Year''s Eve. See you next year!', 0, 1, 'New Year''s Eve', 12, 31);

-- Weekday-of-month greeting days (DayType 2; DayOfWeek 1 = Sunday .. 7 = Saturday). Nweek n is
-- the n-th such weekday of the month, and 5 the last one, so every row falls on its day in
-- every year.
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, Nweek, DayOfWeek) VALUES ('Today is Martin Luther King Jr. Day.', 0, 2, 'Martin Luther King Jr. Day', 1, 3, 2);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, Nweek, DayOfWeek) VALUES ('Today is Presidents'' Day.', 0, 2, 'Presidents'' Day', 2, 3, 2);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, Nweek, DayOfWeek) VALUES ('Today is Mother''s Day. Don''t forget to call your mother!', 0, 2, 'Mother''s Day', 5, 2, 1);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, Nweek, DayOfWeek) VALUES ('Today is Memorial Day.', 0, 2, 'Memorial Day', 5, 5, 2);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, Nweek, DayOfWeek) VALUES ('Today is Father''s Day. Don''t forget to call your father!', 0, 2, 'Father''s Day', 6, 3, 1);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, Nweek, DayOfWeek) VALUES ('Today is Labor Day. Enjoy the holiday!', 0, 2, 'Labor Day', 9, 1, 2);
INSERT INTO Greeting (Caption, Ctype, DayType, DayName, CMonth, Nweek, DayOfWeek) VALUES ('Today is Thanksgiving Day. Happy Thanksgiving!', 0, 2, 'Thanksgiving Day', 11, 4, 5);
