// Displays the tracker page's frame (its element "shell") once the window is
// shown and placed.
(function(){var s=document.getElementById('shell');if(s){s.style.display='flex';s.classList.add('on');}})();
