namespace quorlane {}
