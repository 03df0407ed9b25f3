// Shows the page's band at once, before the page has applied the status.
(function(){var b=document.getElementById('banner');if(b){b.classList.add('on');}})();
